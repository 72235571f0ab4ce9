#include <png.h>

#include <csetjmp>
#include <vector>

#include "gui/toolkit/image/image_decoder.h"

namespace gui {

namespace {

// libpng reads through this: a short read is an error, never a read past the file.
void ReadFromStream(png_structp png, png_bytep out, png_size_t length) {
  auto* stream = static_cast<CImageStream*>(png_get_io_ptr(png));
  if (stream->Read(std::span<uint8_t>(out, length)) != length) png_error(png, "short");
}

void IgnoreWarning(png_structp, png_const_charp) {}
void FailDecode(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// The part that libpng may leave by a long jump: it holds nothing that needs a destructor.
bool DecodeInto(png_structp png, png_infop info, CImageStream* stream, cairo_surface_t** out,
                png_bytep* rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, stream, ReadFromStream);
  png_set_user_limits(png, kLargestPictureSide, kLargestPictureSide);
  png_read_info(png, info);
  uint32_t width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  *out = NewPictureSurface(width, height);
  if (!*out) return false;
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != size_t(width) * 4) return false;
  uint8_t* data = cairo_image_surface_get_data(*out);
  size_t stride = size_t(cairo_image_surface_get_stride(*out));
  for (uint32_t y = 0; y < height; y++) rows[y] = data + y * stride;
  png_read_image(png, rows);
  return true;
}

}  // namespace

CRefPtr<CImage> DecodePng(CImageStream& stream) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, FailDecode, IgnoreWarning);
  if (!png) return nullptr;
  png_infop info = png_create_info_struct(png);
  std::vector<png_bytep> rows(kLargestPictureSide);
  cairo_surface_t* surface = nullptr;
  bool ok = info && DecodeInto(png, info, &stream, &surface, rows.data());
  png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  if (!ok) {
    if (surface) cairo_surface_destroy(surface);
    return nullptr;
  }
  // libpng wrote R, G, B, A bytes; the picture wants premultiplied native ARGB words.
  uint8_t* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
  for (int y = 0; y < height; y++) {
    uint8_t* row = data + size_t(y) * size_t(stride);
    for (int x = 0; x < width; x++) {
      uint8_t* p = row + size_t(x) * 4;
      PutPixel(row, uint32_t(x), p[0], p[1], p[2], p[3]);
    }
  }
  cairo_surface_mark_dirty(surface);
  return CRefPtr<CImage>(new CImage(surface));
}

}  // namespace gui
