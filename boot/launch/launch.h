// Starting boot options: every boot passes through LaunchDevicePath, which announces it, runs the board's
// hooks around it, loads and starts a UEFI image (or hands a legacy option to the Legacy BIOS), and falls
// back to the removable-media file when the path cannot be loaded.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/uefi/base.h"
#include "platform/uefi/device_path.h"

namespace boot {

inline constexpr const efi::Char16* kRemovableMediaFile = u"\\EFI\\BOOT\\BOOTX64.EFI";

// Status codes of a boot.
namespace boot_code {
inline constexpr uint32_t kReadyToBoot = 0x03051001, kLoadError = 0x03051002, kStartFailed = 0x03051003;
}  // namespace boot_code

inline constexpr efi::Guid kReadyToBootGroupGuid = efi::MakeGuid("7CE88FB3-4BD7-4679-87A8-A8D8DEE50D2B");
inline constexpr efi::Guid kLegacyBiosProtocolGuid = efi::MakeGuid("DB9A1E3D-45CB-4ABB-853B-E5387FDB2E2D");
inline constexpr efi::Guid kFastBootLaunchGuid = efi::MakeGuid("30CB7768-ECDE-445A-BAAC-665445095522");
inline constexpr efi::Guid kBootListLaunchMarkerGuid = efi::MakeGuid("C8AC3A9A-3AEA-4526-A2A3-B57E7F68C37E");

// report_errors: the load and start failures are reported as status codes (launches of options and items).
efi::Status LaunchDevicePath(const efi::DevicePath* path, const void* optional_data,
                             uint64_t optional_data_size, bool report_errors);
// Boots option `number` with BootCurrent set for the length of the launch; EFI_NOT_FOUND without such an
// option. `order` is null or the part of the boot order being worked through, starting at this option.
efi::Status LaunchBootOption(uint16_t number, const uint16_t* order, size_t order_count);
// The file on each file system in turn until one starts; EFI_UNSUPPORTED without a file system.
efi::Status LaunchFileFromFileSystems(const efi::Char16* file_name);
// The firmware file on each firmware volume in turn until one starts.
efi::Status LaunchFvFileByGuid(const efi::Guid& file);

// A short-form hard-drive path (it starts at the partition node) completed with the path of the partition
// that has the same number and signature; null when no such partition is present. The caller frees it.
efi::DevicePath* ExpandHardDrivePath(const efi::DevicePath* path, size_t path_size);

// The path with a file node of that name appended (pool; the caller frees it); null without memory.
efi::DevicePath* AppendFileNode(const efi::DevicePath* path, const efi::Char16* file_name);

// From place `*index` of the file systems on: the first one's path to the file, `*index` moved behind it;
// null and `*index` = -1 once they are used up. The caller frees the path.
efi::DevicePath* NextFileSystemPath(int64_t* index, const efi::Char16* file_name);

}  // namespace boot
