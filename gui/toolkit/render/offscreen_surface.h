// An ARGB 8888 surface with its own canvas: the retained content of one widget.
#pragma once
#include <cairo.h>

#include <cstdint>
#include <memory>

namespace gui {

// Surfaces larger than this on either side are refused (a widget's size may come from a subtraction).
inline constexpr int32_t kLargestSurfaceSide = 16384;

class COffscreenSurface {
 public:
  // Null when the size is not positive, too large, or memory runs out.
  static std::unique_ptr<COffscreenSurface> Create(int32_t width, int32_t height);
  ~COffscreenSurface();
  COffscreenSurface(const COffscreenSurface&) = delete;
  COffscreenSurface& operator=(const COffscreenSurface&) = delete;

  cairo_t* canvas() const { return canvas_; }
  cairo_surface_t* bitmap() const { return bitmap_; }
  uint32_t* pixels() const;
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  // Erases to transparent black.
  void Clear();

 private:
  COffscreenSurface(cairo_surface_t* bitmap, cairo_t* canvas, int32_t width, int32_t height)
      : bitmap_(bitmap), canvas_(canvas), width_(width), height_(height) {}

  cairo_surface_t* bitmap_;
  cairo_t* canvas_;
  int32_t width_, height_;
};

}  // namespace gui
