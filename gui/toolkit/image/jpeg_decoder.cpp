// JPEG pictures of the front end: the boot flow's decoder (one decoder, so logos and pictures agree), with
// the front end's own rules on top: a JFIF file with one table set and no restart interval segment, every
// block decoded, and the toolkit's largest picture.
#include "boot/image/jpeg.h"
#include "gui/toolkit/image/image_decoder.h"

namespace gui {

namespace {
constexpr uint8_t kOpaque = 0xFF;
}  // namespace

CRefPtr<CImage> DecodeJpeg(std::span<const uint8_t> bytes) {
  boot::JpegFrame frame;
  if (efi::IsError(boot::ScanJpeg(bytes, &frame)) || !frame.jfif || frame.restart_segment ||
      !boot::JpegHasOneTableSet(frame) || !boot::JpegSampling(frame))
    return nullptr;
  cairo_surface_t* surface = NewPictureSurface(frame.width, frame.height);
  if (!surface) return nullptr;
  cairo_surface_flush(surface);
  // Opaque pixels are the same premultiplied or not.
  auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface));
  size_t stride = size_t(cairo_image_surface_get_stride(surface)) / sizeof(uint32_t);
  if (!boot::DecodeJpegFrame(frame, data, stride, kOpaque)) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_surface_mark_dirty(surface);
  return CRefPtr<CImage>(new CImage(surface));
}

}  // namespace gui
