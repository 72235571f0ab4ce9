#include "gui/toolkit/image/image_decoder.h"

#include <png.h>

#include "platform/byte_reader.h"

namespace gui {

namespace {
constexpr uint8_t kJpegStart[3] = {0xFF, 0xD8, 0xFF};
constexpr size_t kPngSignatureProbe = 4;
// The longest of the signatures probed.
constexpr size_t kProbe = kPngSignatureProbe;
constexpr uint32_t kOpaque = 255;
}  // namespace

namespace {
ImageFormat FormatOf(std::span<const uint8_t> bytes) {
  if (bytes.size() >= 3 && bytes[0] == kJpegStart[0] && bytes[1] == kJpegStart[1] &&
      bytes[2] == kJpegStart[2])
    return ImageFormat::Jpeg;
  if (bytes.size() >= kPngSignatureProbe && png_sig_cmp(bytes.data(), 0, kPngSignatureProbe) == 0)
    return ImageFormat::Png;
  return ImageFormat::Bmp;
}
}  // namespace

ImageFormat SelectImageDecoder(CImageStream& stream) {
  uint8_t first[kProbe] = {};
  size_t got = stream.Read(first);
  stream.Rewind();
  return FormatOf(std::span<const uint8_t>(first, got));
}

ImageFormat SelectImageDecoder(std::span<const uint8_t> bytes) {
  CImageStream stream(bytes);
  return SelectImageDecoder(stream);
}

CRefPtr<CImage> DecodeImage(CImageStream& stream) {
  if (stream.size() == 0) return nullptr;
  ImageFormat format = SelectImageDecoder(stream);
  if (!stream.is_open()) return nullptr;
  switch (format) {
    case ImageFormat::Jpeg:
      return DecodeJpeg(stream.ReadRest());
    case ImageFormat::Png:
      return DecodePng(stream);
    case ImageFormat::Bmp:
      return DecodeBmp(stream.ReadRest());
  }
  return nullptr;
}

CRefPtr<CImage> DecodeImage(std::span<const uint8_t> bytes) {
  CImageStream stream(bytes);
  return DecodeImage(stream);
}

cairo_surface_t* NewPictureSurface(uint32_t width, uint32_t height) {
  if (width == 0 || height == 0 || width > kLargestPictureSide || height > kLargestPictureSide)
    return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width), int(height));
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  return surface;
}

void PutPixel(uint8_t* row, uint32_t x, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  auto premultiply = [a](uint8_t c) { return uint32_t(c) * a / kOpaque; };
  uint32_t pixel = uint32_t(a) << 24 | premultiply(r) << 16 | premultiply(g) << 8 | premultiply(b);
  std::memcpy(row + size_t(x) * 4, &pixel, sizeof(pixel));
}

CRefPtr<CImage> ImageFromPixels(std::span<const uint8_t> pixels, uint32_t width, uint32_t height) {
  cairo_surface_t* surface = NewPictureSurface(width, height);
  if (!surface) return nullptr;
  size_t needed = size_t(width) * height * 4;
  if (pixels.size() >= needed) {
    cairo_surface_flush(surface);
    uint8_t* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    platform::ByteReader reader(pixels);
    for (uint32_t y = 0; y < height; y++)
      for (uint32_t x = 0; x < width; x++) {
        uint32_t argb = reader.U32();
        PutPixel(data + size_t(y) * size_t(stride), x, uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb),
                 uint8_t(argb >> 24));
      }
    cairo_surface_mark_dirty(surface);
  }
  return CRefPtr<CImage>(new CImage(surface));
}

}  // namespace gui
