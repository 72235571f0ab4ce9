/*
 * Makes a label for each USB drive by opening the volumes through a callback bound from outside,
 * one ordinal after another, until one does not open or the limit is reached. Without a bound
 * callback the list is empty.
 */
#include "frontend/board/board_volumes.h"

#include "engine/core/format.h"
#include "platform/byte_reader.h"

namespace frontend::board {
namespace {
BoardVolumes g_volumes;

// Room for the file-system record and a label of a few dozen characters; a longer label gets no size.
constexpr size_t kInfoBytes = 128;
constexpr uint64_t kMebibyte = uint64_t(1) << 20;
constexpr size_t kVolumeSizeOffset = offsetof(efi::FileSystemInfo, volume_size);
}  // namespace

void BindBoardVolumes(const BoardVolumes& volumes) { g_volumes = volumes; }
const BoardVolumes& Volumes() { return g_volumes; }

size_t ListUsbDrives(char16_t (*labels)[kDriveLabelChars]) {
  if (!g_volumes.open_usb_root) return 0;
  size_t count = 0;
  for (; count < kMaxUsbDrives; count++) {
    char16_t name[kDriveLabelChars] = {};
    efi::FileProtocol* root = g_volumes.open_usb_root(count, name, kDriveLabelChars);
    if (!root) break;
    // Aligned to 8 because the firmware fills it as a record with 64-bit fields.
    alignas(8) uint8_t info[kInfoBytes] = {};
    uint64_t size = sizeof(info);
    efi::Status status = root->GetInfo(root, &efi::kFileSystemInfoGuid, &size, info);
    // Closed before the status is looked at, so a failed query does not leave the folder open.
    efi::Ignore(root->Close(root));
    platform::ByteReader reader(info, efi::IsError(status) ? 0 : size_t(size));
    uint64_t volume_bytes = reader.ok() ? reader.PeekAt<uint64_t>(kVolumeSizeOffset) : 0;
    // The size counts when the reply reaches past its field. A volume of 8,000,000,000 bytes then
    // shows as 7629 MB, rounded down.
    if (efi::IsError(status) || reader.size() < kVolumeSizeOffset + sizeof(uint64_t))
      engine::FormatWideSized(labels[count], kDriveLabelChars, u"%s", name);
    else
      engine::FormatWideSized(labels[count], kDriveLabelChars, u"fs%d:\\ [USB %d MB]", int32_t(count),
                              int32_t(volume_bytes / kMebibyte));
  }
  return count;
}

}  // namespace frontend::board
