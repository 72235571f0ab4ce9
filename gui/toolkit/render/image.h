// A decoded picture: premultiplied ARGB 8888, shared by the image cache and every widget that shows it.
#pragma once
#include <cairo.h>

#include <cstdint>

#include "gui/toolkit/core/ref_counted.h"

namespace gui {

class CImage : public CRefCounted {
 public:
  // Takes over `bitmap` (an image surface in good state).
  explicit CImage(cairo_surface_t* bitmap) : bitmap_(bitmap) {}
  cairo_surface_t* bitmap() const { return bitmap_; }
  int32_t width() const { return cairo_image_surface_get_width(bitmap_); }
  int32_t height() const { return cairo_image_surface_get_height(bitmap_); }

 protected:
  ~CImage() override { cairo_surface_destroy(bitmap_); }

 private:
  cairo_surface_t* bitmap_;
};

}  // namespace gui
