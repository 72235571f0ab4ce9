#include "frontend/geometry.h"

namespace frontend {

ScreenGeometry MakeGeometry(uint32_t width, uint32_t height) {
  ScreenGeometry geometry;
  geometry.width = width;
  geometry.height = height;
  if (width != kDesignWidth || height != kDesignHeight) {
    geometry.scale_x = float(width) * (1.0f / float(kDesignWidth));
    geometry.scale_y = float(height) / float(kDesignHeight);
  }
  return geometry;
}

}  // namespace frontend
