// Uncompressed Windows BMP images (1, 4, 8, 24 and 32 bits per pixel) into graphics-output pixels, top row
// first. Everything is checked against the data's size: a header, colour entry or row outside it is refused.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/uefi/base.h"

namespace boot {

// *pixels null: a new pool buffer for the caller; else the caller's buffer of *pixels_size bytes, and
// EFI_BUFFER_TOO_SMALL with the size needed when it is too small. EFI_UNSUPPORTED for what is not decoded.
efi::Status DecodeBmp(const void* image, size_t image_size, void** pixels, size_t* pixels_size,
                      uint64_t* height, uint64_t* width);

}  // namespace boot
