// F12's picture: a copy of the screen as a 32-bit bottom-up BMP file, named by the date and time.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/core/pool.h"
#include "platform/uefi/file.h"

namespace frontend::board {

// The screen as the compositor holds it: 4-byte pixels (blue, green, red, fourth byte) in rows.
struct ScreenCopy {
  const uint8_t* pixels = nullptr;
  size_t size = 0;
  uint32_t width = 0, height = 0;
  size_t bytes_per_row = 0;
};

// The BMP file's header, fixed by the format.
#pragma pack(push, 1)
struct BmpFileHeader {
  uint8_t signature[2];
  uint32_t file_size;
  uint32_t reserved;
  uint32_t pixel_offset;
  uint32_t header_size;
  int32_t width;
  int32_t height;
  uint16_t planes;
  uint16_t bits_per_pixel;
  uint32_t compression;
  uint32_t image_size;
  uint8_t resolution_and_colours[16];
};
#pragma pack(pop)
static_assert(sizeof(BmpFileHeader) == 54);
static_assert(offsetof(BmpFileHeader, width) == 18);
static_assert(offsetof(BmpFileHeader, image_size) == 34);

// The whole file: header, then the rows bottom-up. Rows longer than the width count only their first
// width pixels. Null when memory runs out or the copy holds no whole row.
engine::PoolPtr<uint8_t> EncodeScreenshotBmp(const ScreenCopy& screen, size_t* file_size);

// Writes the BMP into an open file: success only when all of it reached the volume; else the partial file
// is deleted (and so closed).
efi::Status WriteScreenshotBmp(efi::FileProtocol* file, const ScreenCopy& screen);

// What stopped a screenshot: no such drive, a file that could not be made, or a write that did not finish.
enum class ScreenshotFailure : uint8_t { kNone, kNoDrive, kCannotCreate, kWriteFailed };

// The screen to "YYMMDDhhmmss.BMP" in the root of the USB drive with that ordinal (from 0); the name with its
// volume ("fs1:\190425134502.BMP") goes to `path`. EFI_NOT_FOUND without the drive; `failure` (may be null)
// says what went wrong.
efi::Status SaveScreenshotToDrive(const ScreenCopy& screen, size_t usb_ordinal, char16_t* path,
                                  size_t path_chars, ScreenshotFailure* failure = nullptr);
inline efi::Status SaveScreenshotToFirstDrive(const ScreenCopy& screen, char16_t* path, size_t path_chars) {
  return SaveScreenshotToDrive(screen, 0, path, path_chars);
}

// "<volume>YYMMDDhhmmss.BMP", e.g. "fs1:\190425134502.BMP".
inline constexpr size_t kScreenshotPathChars = 100;
void ScreenshotFileName(const efi::Time& time, const char16_t* volume, char16_t* out, size_t size);

}  // namespace frontend::board
