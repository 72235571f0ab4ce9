#include "boot/image/bmp.h"

#include <cstring>

#include "engine/core/pool.h"
#include "platform/byte_reader.h"
#include "platform/uefi/graphics_output.h"

namespace boot {
namespace {

constexpr uint16_t kSignature = 0x4D42;  // "BM"
constexpr size_t kPixelOffsetAt = 10, kWidthAt = 18, kHeightAt = 22, kBitsAt = 28, kCompressionAt = 30;
constexpr size_t kColourTableAt = 54, kColourEntrySize = 4, kHeaderSize = 54;
constexpr uint64_t kMaxPixels = 0x40000000;
constexpr size_t kRowAlignment = 4;

struct Header {
  uint64_t width, height, pixel_offset, row_bytes;
  uint16_t bits;
};

bool ReadHeader(const platform::ByteReader& r, Header* h) {
  if (r.size() < kHeaderSize || r.PeekAt<uint16_t>(0) != kSignature ||
      r.PeekAt<uint32_t>(kCompressionAt) != 0)
    return false;
  h->pixel_offset = r.PeekAt<uint32_t>(kPixelOffsetAt);
  h->width = r.PeekAt<uint32_t>(kWidthAt);
  h->height = r.PeekAt<uint32_t>(kHeightAt);
  h->bits = r.PeekAt<uint16_t>(kBitsAt);
  if (!h->width || !h->height || h->width * h->height >= kMaxPixels) return false;
  uint64_t row_bits = h->width * h->bits;
  h->row_bytes = (row_bits + 8 * kRowAlignment - 1) / (8 * kRowAlignment) * kRowAlignment;
  // Every row must lie inside the data.
  return h->pixel_offset <= r.size() && h->row_bytes * h->height <= r.size() - h->pixel_offset;
}

bool Colour(const platform::ByteReader& r, uint32_t index, efi::BltPixel* pixel) {
  size_t at = kColourTableAt + size_t(index) * kColourEntrySize;
  if (!r.Fits(at, kColourEntrySize)) return false;
  pixel->blue = r.PeekAt<uint8_t>(at);
  pixel->green = r.PeekAt<uint8_t>(at + 1);
  pixel->red = r.PeekAt<uint8_t>(at + 2);
  return true;
}

bool DecodeRow(const platform::ByteReader& r, const Header& h, uint64_t file_row, efi::BltPixel* out) {
  uint64_t start = h.pixel_offset + file_row * h.row_bytes;
  for (uint64_t x = 0; x < h.width; x++) {
    efi::BltPixel& p = out[x];
    switch (h.bits) {
      case 1: {
        uint8_t byte = r.PeekAt<uint8_t>(start + x / 8);
        if (!Colour(r, (byte >> (7 - x % 8)) & 1, &p)) return false;
        break;
      }
      case 4: {
        uint8_t byte = r.PeekAt<uint8_t>(start + x / 2);
        if (!Colour(r, x % 2 ? byte & 0x0F : byte >> 4, &p)) return false;
        break;
      }
      case 8:
        if (!Colour(r, r.PeekAt<uint8_t>(start + x), &p)) return false;
        break;
      case 24:
      case 32: {
        uint64_t at = start + x * (h.bits / 8);
        p.blue = r.PeekAt<uint8_t>(at);
        p.green = r.PeekAt<uint8_t>(at + 1);
        p.red = r.PeekAt<uint8_t>(at + 2);
        break;
      }
      default:
        return false;
    }
  }
  return true;
}

}  // namespace

efi::Status DecodeBmp(const void* image, size_t image_size, void** pixels, size_t* pixels_size,
                      uint64_t* height, uint64_t* width) {
  if (!image || !pixels || !pixels_size || !height || !width) return EFI_INVALID_PARAMETER;
  platform::ByteReader r(image, image_size);
  Header h;
  if (!ReadHeader(r, &h)) return EFI_UNSUPPORTED;
  size_t needed = size_t(h.width * h.height * sizeof(efi::BltPixel));
  bool own = *pixels == nullptr;
  if (!own && *pixels_size < needed) {
    *pixels_size = needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  void* buffer = own ? engine::PoolAllocZero(needed) : *pixels;
  if (!buffer) return EFI_OUT_OF_RESOURCES;
  auto* out = static_cast<efi::BltPixel*>(buffer);
  for (uint64_t i = 0; i < h.height; i++) {
    if (!DecodeRow(r, h, i, out + (h.height - 1 - i) * h.width)) {
      if (own) engine::FreePool(buffer);
      return EFI_UNSUPPORTED;
    }
  }
  *pixels = buffer;
  *pixels_size = needed;
  *height = h.height;
  *width = h.width;
  return EFI_SUCCESS;
}

}  // namespace boot
