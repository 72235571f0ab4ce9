// The Legacy BIOS protocol of a compatibility support module: the BBS table of legacy boot devices and
// the legacy boot itself. Stock firmware has none; the slots we call are declared at their offsets.
#pragma once
#include "platform/uefi/device_path.h"
#include "platform/uefi/system_table.h"

namespace efi {

// One BBS table entry (69 bytes, packed). Description strings are real-mode addresses below 1 MB.
#pragma pack(push, 1)
struct BbsTableEntry {
  uint16_t boot_priority;
  uint32_t bus, device, function;
  uint8_t class_code, sub_class;
  uint16_t manufacturer_string_offset, manufacturer_string_segment;
  uint16_t device_type;  // 20
  uint16_t status_flags;
  uint16_t boot_handler_offset, boot_handler_segment;
  uint16_t desc_string_offset, desc_string_segment;  // 28, 30
  uint32_t init_per_reserved;
  uint32_t additional_irq13_handler, additional_irq18_handler, additional_irq19_handler,
      additional_irq40_handler;
  uint8_t assigned_drive_number;  // 52
  uint32_t additional_irq41_handler, additional_irq46_handler;
  uint64_t device_handle;  // 61: the two vendor words, the UEFI handle of the device
};
#pragma pack(pop)
static_assert(sizeof(BbsTableEntry) == 69);
static_assert(offsetof(BbsTableEntry, device_type) == 20);
static_assert(offsetof(BbsTableEntry, desc_string_offset) == 28);
static_assert(offsetof(BbsTableEntry, assigned_drive_number) == 52);
static_assert(offsetof(BbsTableEntry, device_handle) == 61);

// The BBS device types.
namespace bbs_type {
inline constexpr uint16_t kFloppy = 1, kHardDisk = 2, kCdRom = 3, kUsb = 5, kEmbeddedNetwork = 6, kBev = 0x80;
}

struct LegacyBios {
  Function<Status()> Int86;          // 0
  Function<Status()> FarCall86;      // 8
  Function<Status()> CheckPciRom;    // 16
  Function<Status()> InstallPciRom;  // 24
  Function<Status(LegacyBios*, DevicePath* bbs_path, uint32_t load_options_size, void* load_options)>
      LegacyBoot;                              // 32
  Function<Status()> UpdateKeyboardLedStatus;  // 40
  Function<Status(LegacyBios*, uint16_t* hdd_count, void** hdd_info, uint16_t* bbs_count,
                  BbsTableEntry** bbs_table)>
      GetBbsInfo;  // 48
};
static_assert(offsetof(LegacyBios, LegacyBoot) == 32);
static_assert(offsetof(LegacyBios, GetBbsInfo) == 48);
inline constexpr Guid kLegacyBiosGuid = MakeGuid("DB9A1E3D-45CB-4ABB-853B-E5387FDB2E2D");

}  // namespace efi
