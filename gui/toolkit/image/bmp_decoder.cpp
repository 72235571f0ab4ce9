// Windows bitmaps: uncompressed 1, 4, 8, 24 and 32 bits per pixel, bottom-up or top-down. Every byte is
// read through a bounded reader; a row, palette or header that does not fit refuses the picture.
#include <vector>

#include "gui/toolkit/image/image_decoder.h"
#include "platform/byte_reader.h"

namespace gui {

namespace {

constexpr uint16_t kMagic = 0x4D42;  // "BM"
constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12, kInfoHeaderSize = 40;
constexpr uint32_t kUncompressed = 0, kBitFields = 3;
constexpr uint32_t kLargestPalette = 256;
constexpr uint8_t kOpaque = 0xFF;

struct BmpHeader {
  uint32_t data_offset = 0, header_size = 0, width = 0, height = 0;
  bool top_down = false;
  uint16_t bits = 0;
  uint32_t compression = kUncompressed, palette_count = 0;
};

bool ReadHeader(platform::ByteReader& r, BmpHeader& h) {
  if (r.U16() != kMagic) return false;
  r.Skip(8);
  h.data_offset = r.U32();
  h.header_size = r.U32();
  if (h.header_size == kCoreHeaderSize) {
    h.width = r.U16();
    h.height = r.U16();
    r.Skip(2);
    h.bits = r.U16();
  } else if (h.header_size >= kInfoHeaderSize) {
    int32_t width = r.Read<int32_t>(), height = r.Read<int32_t>();
    r.Skip(2);
    h.bits = r.U16();
    h.compression = r.U32();
    r.Skip(12);
    h.palette_count = r.U32();
    if (width <= 0 || height == 0 || height == INT32_MIN) return false;
    h.width = uint32_t(width);
    h.top_down = height < 0;
    h.height = uint32_t(height < 0 ? -height : height);
  } else {
    return false;
  }
  if (!r.ok()) return false;
  bool paletted = h.bits == 1 || h.bits == 4 || h.bits == 8;
  if (!paletted && h.bits != 24 && h.bits != 32) return false;
  if (h.compression != kUncompressed && !(h.compression == kBitFields && h.bits == 32)) return false;
  if (paletted && (h.palette_count == 0 || h.palette_count > (1u << h.bits))) h.palette_count = 1u << h.bits;
  return h.palette_count <= kLargestPalette;
}

}  // namespace

CRefPtr<CImage> DecodeBmp(std::span<const uint8_t> bytes) {
  platform::ByteReader r(bytes);
  BmpHeader h;
  if (!ReadHeader(r, h)) return nullptr;

  std::vector<uint32_t> palette;
  if (h.bits <= 8) {
    platform::ByteReader p(bytes);
    size_t entry = h.header_size == kCoreHeaderSize ? 3 : 4;
    if (!p.Seek(kFileHeaderSize + h.header_size)) return nullptr;
    for (uint32_t i = 0; i < h.palette_count; i++) {
      std::span<const uint8_t> e = p.Bytes(entry);
      if (e.empty()) return nullptr;
      palette.push_back(uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0]);
    }
  }
  uint64_t row_bytes = (uint64_t(h.width) * h.bits + 31) / 32 * 4;
  if (h.width > kLargestPictureSide || h.height > kLargestPictureSide) return nullptr;
  if (!r.Fits(h.data_offset, row_bytes * h.height)) return nullptr;
  cairo_surface_t* surface = NewPictureSurface(h.width, h.height);
  if (!surface) return nullptr;
  cairo_surface_flush(surface);
  uint8_t* data = cairo_image_surface_get_data(surface);
  size_t stride = size_t(cairo_image_surface_get_stride(surface));
  bool alpha = h.bits == 32 && h.compression == kBitFields;
  for (uint32_t y = 0; y < h.height; y++) {
    std::span<const uint8_t> row = bytes.subspan(h.data_offset + size_t(row_bytes) * y, size_t(row_bytes));
    uint8_t* out = data + stride * (h.top_down ? y : h.height - 1 - y);
    for (uint32_t x = 0; x < h.width; x++) {
      if (h.bits <= 8) {
        uint32_t bit = x * h.bits;
        uint32_t index = (row[bit / 8] >> (8 - h.bits - bit % 8)) & ((1u << h.bits) - 1);
        uint32_t c = index < palette.size() ? palette[index] : 0;
        PutPixel(out, x, uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), kOpaque);
      } else {
        const uint8_t* p = row.data() + size_t(x) * (h.bits / 8);
        PutPixel(out, x, p[2], p[1], p[0], alpha ? p[3] : kOpaque);
      }
    }
  }
  cairo_surface_mark_dirty(surface);
  return CRefPtr<CImage>(new CImage(surface));
}

}  // namespace gui
