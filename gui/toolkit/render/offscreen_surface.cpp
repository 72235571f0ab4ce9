#include "gui/toolkit/render/offscreen_surface.h"

namespace gui {

std::unique_ptr<COffscreenSurface> COffscreenSurface::Create(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0 || width > kLargestSurfaceSide || height > kLargestSurfaceSide)
    return nullptr;
  cairo_surface_t* bitmap = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(bitmap) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(bitmap);
    return nullptr;
  }
  cairo_t* canvas = cairo_create(bitmap);
  if (cairo_status(canvas) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(canvas);
    cairo_surface_destroy(bitmap);
    return nullptr;
  }
  return std::unique_ptr<COffscreenSurface>(new COffscreenSurface(bitmap, canvas, width, height));
}

COffscreenSurface::~COffscreenSurface() {
  cairo_destroy(canvas_);
  cairo_surface_destroy(bitmap_);
}

uint32_t* COffscreenSurface::pixels() const {
  cairo_surface_flush(bitmap_);
  return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(bitmap_));
}

void COffscreenSurface::Clear() {
  cairo_save(canvas_);
  cairo_set_operator(canvas_, CAIRO_OPERATOR_CLEAR);
  cairo_paint(canvas_);
  cairo_restore(canvas_);
}

}  // namespace gui
