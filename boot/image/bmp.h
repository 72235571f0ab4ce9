// Uncompressed Windows BMP images (1, 4, 8, 24 and 32 bits per pixel): the one decoder of the power-on logo
// and the front end's pictures. Everything is checked against the data's size: a header, colour table or row
// outside it is refused, and so is a dimension of 0.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/uefi/base.h"

namespace boot {

struct BmpInfo {
  uint32_t width = 0, height = 0;
  uint16_t bits = 0;
  bool top_down = false;     // rows stored from the top (a negative height in the header)
  bool core_header = false;  // the old 12-byte header with 3-byte colour entries
  bool alpha = false;        // 32 bits with bit fields: the fourth byte is alpha
  uint64_t pixel_offset = 0, row_bytes = 0, palette_offset = 0;
  uint32_t palette_count = 0, palette_entry_size = 0;
};

// Reads and checks the header; EFI_UNSUPPORTED for what is not decoded or does not fit the data.
efi::Status ReadBmpHeader(std::span<const uint8_t> data, BmpInfo* info);
// Writes the pixels top row first as 0xAARRGGBB (alpha from the data when it has one, else `alpha`) into
// rows of `stride` pixels. A colour index past the colour table gives black and a false result.
bool DecodeBmpPixels(std::span<const uint8_t> data, const BmpInfo& info, uint32_t* pixels, size_t stride,
                     uint8_t alpha);

// The logo's form: graphics-output pixels (Reserved 0), top row first, from a bottom-up BMP with the
// 40-byte header or a later one and no compression. *pixels null: a new pool buffer for the caller; else the
// caller's buffer of *pixels_size bytes, and EFI_BUFFER_TOO_SMALL with the size needed when it is too small.
efi::Status DecodeBmp(const void* image, size_t image_size, void** pixels, size_t* pixels_size,
                      uint64_t* height, uint64_t* width);

}  // namespace boot
