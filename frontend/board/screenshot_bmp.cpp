#include "frontend/board/screenshot_bmp.h"

#include <cstring>

#include "engine/core/format.h"
#include "frontend/board/board_volumes.h"
#include "frontend/board/file_commit.h"
#include "platform/system.h"

namespace frontend::board {
namespace {

constexpr uint32_t kHeaderSize = 40, kBitsPerPixel = 32, kBytesPerPixel = 4;
constexpr uint32_t kCenturyStart = 2000;
constexpr uint64_t kCreateMode = efi::file_mode::kCreate | efi::file_mode::kRead | efi::file_mode::kWrite;

}  // namespace

engine::PoolPtr<uint8_t> EncodeScreenshotBmp(const ScreenCopy& screen, size_t* file_size) {
  *file_size = 0;
  size_t row_bytes = size_t(screen.width) * kBytesPerPixel;
  if (!screen.pixels || !screen.width || screen.bytes_per_row < row_bytes) return {};
  size_t rows = screen.size / screen.bytes_per_row;
  if (rows > screen.height) rows = screen.height;
  if (!rows) return {};
  size_t pixel_bytes = rows * row_bytes;
  size_t total = sizeof(BmpFileHeader) + pixel_bytes;
  engine::PoolPtr<uint8_t> file(static_cast<uint8_t*>(engine::PoolAllocZero(total)));
  if (!file) return {};
  BmpFileHeader header{};
  header.signature[0] = 'B';
  header.signature[1] = 'M';
  header.file_size = uint32_t(total);
  header.pixel_offset = sizeof(BmpFileHeader);
  header.header_size = kHeaderSize;
  header.width = int32_t(screen.width);
  header.height = int32_t(rows);  // positive: the bottom row first
  header.planes = 1;
  header.bits_per_pixel = kBitsPerPixel;
  header.image_size = uint32_t(pixel_bytes);
  std::memcpy(file.get(), &header, sizeof header);
  uint8_t* out = file.get() + sizeof header;
  for (size_t r = rows; r-- > 0;) {
    std::memcpy(out, screen.pixels + r * screen.bytes_per_row, row_bytes);
    out += row_bytes;
  }
  *file_size = total;
  return file;
}

efi::Status WriteScreenshotBmp(efi::FileProtocol* file, const ScreenCopy& screen) {
  size_t size = 0;
  engine::PoolPtr<uint8_t> bmp = EncodeScreenshotBmp(screen, &size);
  if (!bmp) {
    if (file) efi::Ignore(file->Delete(file));
    return EFI_OUT_OF_RESOURCES;
  }
  return WriteVolumeFile(file, {bmp.get(), size});
}

efi::Status SaveScreenshotToDrive(const ScreenCopy& screen, size_t usb_ordinal, char16_t* path,
                                  size_t path_chars, ScreenshotFailure* failure) {
  ScreenshotFailure ignored;
  if (!failure) failure = &ignored;
  *failure = ScreenshotFailure::kNone;
  char16_t volume[kScreenshotPathChars] = {};
  const BoardVolumes& volumes = Volumes();
  efi::FileProtocol* root =
      volumes.open_usb_root ? volumes.open_usb_root(usb_ordinal, volume, kScreenshotPathChars) : nullptr;
  if (!root) {
    *failure = ScreenshotFailure::kNoDrive;
    return EFI_NOT_FOUND;
  }
  efi::Time now{};
  if (efi::IsError(platform::Runtime().GetTime(&now, nullptr))) now = efi::Time{};
  char16_t name[kScreenshotPathChars];
  ScreenshotFileName(now, u"", name, kScreenshotPathChars);
  ScreenshotFileName(now, volume, path, path_chars);
  efi::FileProtocol* file = nullptr;
  efi::Status status = root->Open(root, &file, name, kCreateMode, 0);
  if (efi::IsError(status)) {
    *failure = ScreenshotFailure::kCannotCreate;
  } else {
    status = WriteScreenshotBmp(file, screen);
    if (!efi::IsError(status))
      efi::Ignore(file->Close(file));
    else
      *failure = ScreenshotFailure::kWriteFailed;
  }
  efi::Ignore(root->Close(root));
  return status;
}

void ScreenshotFileName(const efi::Time& t, const char16_t* volume, char16_t* out, size_t size) {
  engine::FormatWideSized(out, size, u"%s%02d%02d%02d%02d%02d%02d.BMP", volume,
                          int32_t(t.year) - int32_t(kCenturyStart), t.month, t.day, t.hour, t.minute,
                          t.second);
}

}  // namespace frontend::board
