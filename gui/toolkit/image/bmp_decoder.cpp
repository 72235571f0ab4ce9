// Windows bitmaps for the front end: the boot flow's decoder, which also takes the old 12-byte header,
// top-down rows and 32-bit pixels with alpha, and draws an index past the colour table black; the toolkit's
// largest picture applies.
#include "boot/image/bmp.h"
#include "gui/toolkit/image/image_decoder.h"

namespace gui {

namespace {
constexpr uint8_t kOpaque = 0xFF;
}  // namespace

CRefPtr<CImage> DecodeBmp(std::span<const uint8_t> bytes) {
  boot::BmpInfo info;
  if (efi::IsError(boot::ReadBmpHeader(bytes, &info))) return nullptr;
  cairo_surface_t* surface = NewPictureSurface(info.width, info.height);
  if (!surface) return nullptr;
  cairo_surface_flush(surface);
  uint8_t* data = cairo_image_surface_get_data(surface);
  size_t stride = size_t(cairo_image_surface_get_stride(surface));
  auto* pixels = reinterpret_cast<uint32_t*>(data);
  (void)boot::DecodeBmpPixels(bytes, info, pixels, stride / sizeof(uint32_t), kOpaque);
  if (info.alpha) {
    // Cairo keeps premultiplied colour.
    for (uint32_t y = 0; y < info.height; y++) {
      uint8_t* row = data + stride * y;
      for (uint32_t x = 0; x < info.width; x++) {
        uint32_t p = reinterpret_cast<uint32_t*>(row)[x];
        PutPixel(row, x, uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24));
      }
    }
  }
  cairo_surface_mark_dirty(surface);
  return CRefPtr<CImage>(new CImage(surface));
}

}  // namespace gui
