// Names that say where a boot device sits: the port label of a legacy device, the board connector and model
// of a hard-disk boot option, and the mark of an option whose disk is gone. Every step that cannot read a
// protocol or a device path gives no label (null) or kNoBoardPort; the caller keeps its own text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/uefi/device_path.h"

namespace boot {

inline constexpr uint8_t kNoBoardPort = 255, kM2BoardPort = 4;

// A new label (at most 51 characters) from the last known messaging node of the handle's device path.
// `hdd_info` is the legacy BIOS's drive information (1,045 bytes an entry) for telling SATA drives apart.
efi::Char16* GetLegacyPortLabel(efi::Handle handle, uint16_t bbs_index, std::span<const uint8_t> hdd_info);
// The same from a device path of `size` bytes (the walk stops at the end node or the size).
efi::Char16* LegacyPortLabelFromPath(const efi::DevicePath* path, size_t size, uint16_t bbs_index,
                                     std::span<const uint8_t> hdd_info);

// For a partition, the whole disk's Block I/O handle; otherwise (or when a step fails) the handle itself.
efi::Handle GetWholeDiskHandle(efi::Handle handle);
// The drive's model name (trailing blanks cut) into 101 characters of `buffer`; its length, 0 for none.
size_t GetDriveModelName(efi::Handle handle, efi::Char16* buffer);
// The board connector of a disk: 0-3 and 5 on are SATA connectors from 0, 4 the M.2 slot.
uint8_t GetBoardSataPort(efi::Handle handle);

// The description of a hard-disk boot option with its connector and model, "(Drive not present)" when the
// disk is gone; null when there is nothing to add.
efi::Char16* GetHddOptionDescription(const efi::DevicePath* file_path, size_t file_path_size,
                                     const efi::Char16* description);
// Hook 3 member: every hard-disk boot option's description gets its connector and model.
uint64_t LabelHddBootOptionsHook(void* object, uint64_t value);

}  // namespace boot
