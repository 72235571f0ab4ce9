// The screen the front end draws on: its size and the factors that scale the static screens, which are laid
// out for 1024 x 768.
#pragma once
#include <cstdint>

namespace frontend {

inline constexpr uint32_t kDesignWidth = 1024;
inline constexpr uint32_t kDesignHeight = 768;

struct ScreenGeometry {
  uint32_t width = kDesignWidth;
  uint32_t height = kDesignHeight;
  float scale_x = 1.0f;
  float scale_y = 1.0f;

  // Design units to pixels, truncated as every attribute of the static screens is.
  int32_t X(int32_t design) const { return int32_t(float(design) * scale_x); }
  int32_t Y(int32_t design) const { return int32_t(float(design) * scale_y); }
};

// Both factors are 1.0 at exactly 1024 x 768.
ScreenGeometry MakeGeometry(uint32_t width, uint32_t height);

}  // namespace frontend
