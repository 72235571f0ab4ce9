// The downloaded archive's first entry: local header only, raw deflate, checked against the header's CRC-32.
// The central directory is never read, so an entry with a data descriptor (sizes 0) cannot be unpacked.
#pragma once
#include <cstdint>
#include <span>

#include "platform/uefi/base.h"
#include "update/net/owned_bytes.h"

namespace update::net {

// outFileName holds at most this many characters before its terminator.
inline constexpr size_t kZipEntryNameChars = 127;
// A BIOS image is a few megabytes; anything past this is not one and is not inflated.
inline constexpr uint64_t kMaxUnzippedImageBytes = 64ull << 20;

struct UnzippedImage {
  OwnedBytes image;                            // Rom, RomSize
  char16_t file_name[kZipEntryNameChars + 1];  // outFileName: the entry's last path component
};

// Unzip_ROM. EFI_CRC_ERROR for a CRC mismatch; EFI_VOLUME_CORRUPTED for an archive shorter than its header
// claims or whose data does not inflate to the stated size; EFI_UNSUPPORTED for an entry name that is empty,
// too long or not a ".cap" file; EFI_BAD_BUFFER_SIZE above the size cap; EFI_OUT_OF_RESOURCES.
efi::Status UnzipFirstEntry(std::span<const uint8_t> archive, UnzippedImage* out,
                            uint64_t max_image_bytes = kMaxUnzippedImageBytes);

}  // namespace update::net
