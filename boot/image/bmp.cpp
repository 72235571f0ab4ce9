#include "boot/image/bmp.h"

#include <cstring>

#include "engine/core/pool.h"
#include "platform/byte_reader.h"
#include "platform/uefi/graphics_output.h"

namespace boot {
namespace {

constexpr uint16_t kSignature = 0x4D42;  // "BM"
constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12, kInfoHeaderSize = 40;
constexpr uint32_t kUncompressed = 0, kBitFields = 3;
constexpr uint32_t kCoreEntrySize = 3, kInfoEntrySize = 4;
constexpr uint64_t kMaxPixels = 0x40000000;
constexpr uint64_t kRowAlignmentBits = 32;
constexpr uint8_t kReservedByte = 0;

}  // namespace

efi::Status ReadBmpHeader(std::span<const uint8_t> data, BmpInfo* info) {
  if (!info) return EFI_INVALID_PARAMETER;
  BmpInfo h;
  platform::ByteReader r(data);
  if (r.U16() != kSignature) return EFI_UNSUPPORTED;
  r.Skip(8);
  h.pixel_offset = r.U32();
  uint32_t header_size = r.U32();
  uint32_t compression = kUncompressed;
  if (header_size == kCoreHeaderSize) {
    h.core_header = true;
    h.width = r.U16();
    h.height = r.U16();
    r.Skip(2);
    h.bits = r.U16();
  } else if (header_size >= kInfoHeaderSize) {
    int32_t width = r.Read<int32_t>(), height = r.Read<int32_t>();
    r.Skip(2);
    h.bits = r.U16();
    compression = r.U32();
    r.Skip(12);
    h.palette_count = r.U32();
    if (width <= 0 || height == INT32_MIN) return EFI_UNSUPPORTED;
    h.width = uint32_t(width);
    h.top_down = height < 0;
    h.height = uint32_t(height < 0 ? -height : height);
  } else {
    return EFI_UNSUPPORTED;
  }
  if (!r.ok() || !h.width || !h.height || uint64_t(h.width) * h.height >= kMaxPixels) return EFI_UNSUPPORTED;
  bool paletted = h.bits == 1 || h.bits == 4 || h.bits == 8;
  if (!paletted && h.bits != 24 && h.bits != 32) return EFI_UNSUPPORTED;
  if (compression != kUncompressed && !(compression == kBitFields && h.bits == 32)) return EFI_UNSUPPORTED;
  h.alpha = compression == kBitFields;
  if (paletted) {
    uint32_t largest = 1u << h.bits;
    bool declared = h.palette_count != 0;
    if (!declared || h.palette_count > largest) h.palette_count = largest;
    h.palette_entry_size = h.core_header ? kCoreEntrySize : kInfoEntrySize;
    h.palette_offset = kFileHeaderSize + header_size;
    // A table of the depth's full length may be cut short by the pixels or the data's end: it holds the
    // entries that fit. A table whose length the header gives must fit whole.
    uint64_t table_end =
        h.pixel_offset > h.palette_offset && h.pixel_offset <= data.size() ? h.pixel_offset : data.size();
    uint64_t fitting =
        table_end > h.palette_offset ? (table_end - h.palette_offset) / h.palette_entry_size : 0;
    if (fitting < h.palette_count && declared) return EFI_UNSUPPORTED;
    if (fitting < h.palette_count) h.palette_count = uint32_t(fitting);
  } else {
    h.palette_count = 0;
  }
  h.row_bytes =
      (uint64_t(h.width) * h.bits + kRowAlignmentBits - 1) / kRowAlignmentBits * (kRowAlignmentBits / 8);
  // Every row must lie inside the data.
  if (h.pixel_offset > data.size() || h.row_bytes * h.height > data.size() - h.pixel_offset)
    return EFI_UNSUPPORTED;
  *info = h;
  return EFI_SUCCESS;
}

bool DecodeBmpPixels(std::span<const uint8_t> data, const BmpInfo& h, uint32_t* pixels, size_t stride,
                     uint8_t alpha) {
  const uint32_t fixed_alpha = uint32_t(alpha) << 24;
  bool inside = true;
  auto colour = [&](uint32_t index) -> uint32_t {
    if (index >= h.palette_count) {
      inside = false;
      return fixed_alpha;
    }
    const uint8_t* e = data.data() + h.palette_offset + size_t(index) * h.palette_entry_size;
    return fixed_alpha | uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0];
  };
  for (uint32_t y = 0; y < h.height; y++) {
    const uint8_t* row = data.data() + h.pixel_offset + size_t(h.row_bytes) * y;
    uint32_t* out = pixels + stride * (h.top_down ? y : h.height - 1 - y);
    for (uint32_t x = 0; x < h.width; x++) {
      switch (h.bits) {
        case 1:
          out[x] = colour((row[x / 8] >> (7 - x % 8)) & 1);
          break;
        case 4:
          out[x] = colour(x % 2 ? row[x / 2] & 0x0F : row[x / 2] >> 4);
          break;
        case 8:
          out[x] = colour(row[x]);
          break;
        default: {
          const uint8_t* p = row + size_t(x) * (h.bits / 8);
          uint32_t a = h.alpha ? uint32_t(p[3]) << 24 : fixed_alpha;
          out[x] = a | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        }
      }
    }
  }
  return inside;
}

efi::Status DecodeBmp(const void* image, size_t image_size, void** pixels, size_t* pixels_size,
                      uint64_t* height, uint64_t* width) {
  if (!image || !pixels || !pixels_size || !height || !width) return EFI_INVALID_PARAMETER;
  std::span<const uint8_t> data(static_cast<const uint8_t*>(image), image_size);
  BmpInfo h;
  EFI_TRY(ReadBmpHeader(data, &h));
  // The logo takes stored rows from the bottom, without bit fields.
  if (h.core_header || h.top_down || h.alpha) return EFI_UNSUPPORTED;
  size_t needed = size_t(h.width) * h.height * sizeof(efi::BltPixel);
  bool own = *pixels == nullptr;
  if (!own && *pixels_size < needed) {
    *pixels_size = needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  void* buffer = own ? engine::PoolAlloc(needed) : *pixels;
  if (!buffer) return EFI_OUT_OF_RESOURCES;
  if (!DecodeBmpPixels(data, h, static_cast<uint32_t*>(buffer), h.width, kReservedByte)) {
    if (own) engine::FreePool(buffer);
    return EFI_UNSUPPORTED;  // a colour index past the table
  }
  *pixels = buffer;
  *pixels_size = needed;
  *height = h.height;
  *width = h.width;
  return EFI_SUCCESS;
}

}  // namespace boot
