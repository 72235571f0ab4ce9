// JPEG pictures of the front end: the boot flow's decoder (one decoder, so logos and pictures agree), with
// the front end's own rules on top: a JFIF file with one table set and no restart interval segment, every
// block decoded, and the toolkit's largest picture.
#include <algorithm>
#include <vector>

#include "boot/image/jpeg.h"
#include "gui/toolkit/image/image_decoder.h"

namespace gui {

namespace {
constexpr uint8_t kOpaque = 0xFF;
}  // namespace

CRefPtr<CImage> DecodeJpeg(std::span<const uint8_t> bytes, uint32_t sample_size) {
  boot::JpegFrame frame;
  if (efi::IsError(boot::ScanJpeg(bytes, &frame)) || !frame.jfif || frame.restart_segment ||
      !boot::JpegHasOneTableSet(frame) || !boot::JpegSampling(frame))
    return nullptr;
  if (sample_size == 0) sample_size = 1;
  // Every sample_size-th pixel of every sample_size-th row, from the middle of each cell; a side shorter
  // than the step keeps one pixel.
  uint32_t width = std::max(1u, frame.width / sample_size), height = std::max(1u, frame.height / sample_size);
  cairo_surface_t* surface = NewPictureSurface(width, height);
  if (!surface) return nullptr;
  cairo_surface_flush(surface);
  // Opaque pixels are the same premultiplied or not.
  auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface));
  size_t stride = size_t(cairo_image_surface_get_stride(surface)) / sizeof(uint32_t);
  bool decoded;
  if (sample_size == 1) {
    decoded = boot::DecodeJpegFrame(frame, data, stride, kOpaque);
  } else {
    std::vector<uint32_t> whole(size_t(frame.width) * frame.height);
    decoded = boot::DecodeJpegFrame(frame, whole.data(), frame.width, kOpaque);
    uint32_t first = sample_size / 2;
    for (uint32_t y = 0; decoded && y < height; y++) {
      const uint32_t* source =
          &whole[size_t(std::min(frame.height - 1, y * sample_size + first)) * frame.width];
      for (uint32_t x = 0; x < width; x++)
        data[y * stride + x] = source[std::min(frame.width - 1, x * sample_size + first)];
    }
  }
  if (!decoded) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_surface_mark_dirty(surface);
  return CRefPtr<CImage>(new CImage(surface));
}

}  // namespace gui
