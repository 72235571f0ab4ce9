// Pictures from encoded bytes, read through a stream: the decoder is chosen by the first bytes (JPEG, PNG,
// else BMP). Every read is bounded by the stream; a picture that cannot be decoded, or is too large, gives
// null.
#pragma once
#include <cstdint>
#include <span>

#include "gui/toolkit/core/ref_counted.h"
#include "gui/toolkit/image/image_stream.h"
#include "gui/toolkit/render/image.h"

namespace gui {

// Pictures larger than this on either side are refused before any pixel memory is taken.
inline constexpr uint32_t kLargestPictureSide = 8192;

enum class ImageFormat { Jpeg, Png, Bmp };
// Probes the first bytes and rewinds the stream after the probe.
ImageFormat SelectImageDecoder(CImageStream& stream);
ImageFormat SelectImageDecoder(std::span<const uint8_t> bytes);

CRefPtr<CImage> DecodeImage(CImageStream& stream);
CRefPtr<CImage> DecodeImage(std::span<const uint8_t> bytes);
// libpng pulls the file through the stream as it decodes.
CRefPtr<CImage> DecodePng(CImageStream& stream);
CRefPtr<CImage> DecodeBmp(std::span<const uint8_t> bytes);
// With a sample size of n the picture is 1/n of the file's size on each side (a 640 x 480 file at 2 gives
// 320 x 240).
CRefPtr<CImage> DecodeJpeg(std::span<const uint8_t> bytes, uint32_t sample_size = 1);
// A picture from 32-bit ARGB pixels row after row (premultiplied on the way in); a buffer shorter than
// width x height x 4 bytes gives a transparent picture of that size.
CRefPtr<CImage> ImageFromPixels(std::span<const uint8_t> pixels, uint32_t width, uint32_t height);

// An empty picture of the size (transparent), or null when the size is refused.
cairo_surface_t* NewPictureSurface(uint32_t width, uint32_t height);
// Stores one unpremultiplied pixel into a picture row.
void PutPixel(uint8_t* row, uint32_t x, uint8_t r, uint8_t g, uint8_t b, uint8_t a);

}  // namespace gui
