// The boot and driver options in memory, built from Boot####, Driver#### and Key#### once per boot, and
// the upkeep of BootOrder and DriverOrder that keeps every option listed exactly once.
#pragma once
#include <cstddef>
#include <cstdint>

#include "boot/options/load_option.h"
#include "platform/uefi/base.h"
#include "platform/uefi/device_path.h"

namespace boot {

inline constexpr size_t kLegacyDeviceNameChars = 51;
struct LegacyDeviceEntry {
  uint16_t bbs_index = 0;
  efi::Char16 name[kLegacyDeviceNameChars] = {};
};

struct BootOptionEntry {
  uint16_t number = 0;
  uint32_t attributes = 0;
  efi::Char16* description = nullptr;    // owned
  efi::DevicePath* file_path = nullptr;  // owned: the whole file path list
  size_t file_path_size = 0;
  uint8_t* optional_data = nullptr;  // owned, null when none
  uint64_t optional_data_size = 0;
  uint64_t legacy_group_offset = 0;  // in the LegacyDevOrder image (BBS options only)
  uint16_t legacy_device_count = 0;
  LegacyDeviceEntry* legacy_devices = nullptr;  // owned
};

struct BootOptionList {
  BootOptionEntry* entries = nullptr;
  size_t count = 0;
  size_t capacity = 0;
};

struct KeyOptionList {
  KeyOptionEntry* entries = nullptr;
  size_t count = 0;
  size_t capacity = 0;
};

inline constexpr uint16_t kNoFreeNumber = 0xFFFF;

// Builds both lists from NVRAM and, outside boot flow 7 (the fast path), rebuilds BootOrder and
// DriverOrder. Only variables of the global GUID count, one option per number.
efi::Status BuildOptionLists();
void FreeOptionLists();

BootOptionEntry* FindBootOption(uint16_t number);
BootOptionEntry* FindDriverOption(uint16_t number);
bool IsActive(const BootOptionEntry& entry);
// True when the file path starts with a BBS node.
bool IsBbsOption(const BootOptionEntry& entry);
// The name shown for an option: its description.
const efi::Char16* GetBootOptionName(const BootOptionEntry& entry);

// The highest number at or below 0xFFFF that no option of the list uses: the disabled marker of the
// cached orders.
uint16_t DisabledBootOptionNumber();
uint16_t DisabledDriverOptionNumber();

// Writes the order: the stored entries that name active options, then the active options missing from it,
// then the inactive ones.
efi::Status RebuildBootOrder();
efi::Status RebuildDriverOrder();

// Key####: each one whose CRC matches its Boot#### joins the list; BuildKeyOptions also advertises key
// support in BootOptionSupport.
void ReadKeyOption(const efi::Char16* name);
void BuildKeyOptions();
const KeyOptionList& KeyOptions();

// Variables of the boot list.
namespace vars {
inline constexpr efi::Guid kBootManagerGuid = efi::MakeGuid("B4909CF3-7B93-4751-9BD8-5BA8220B9BB2");
inline constexpr efi::Guid kDriverManagerGuid = efi::MakeGuid("C0B4FB05-15E5-4588-9FE9-B3D39C067715");
inline constexpr efi::Guid kBootNowCountGuid = efi::MakeGuid("052E6EB0-F240-42C5-8309-45874545C6B4");
inline constexpr efi::Guid kBootFlowGuid = efi::MakeGuid("EF152FB4-7B2F-427D-BDB4-7E0A05826E64");
inline constexpr efi::Guid kTpmBootFlowGuid = efi::MakeGuid("B6460A49-0AC1-484F-AE58-F16EB239DB3D");
inline constexpr uint32_t kNonVolatile = 0x01, kBootService = 0x02, kRuntime = 0x04;
inline constexpr uint32_t kStored = kNonVolatile | kBootService | kRuntime;
inline constexpr uint32_t kVolatileRuntime = kBootService | kRuntime;
}  // namespace vars

}  // namespace boot
