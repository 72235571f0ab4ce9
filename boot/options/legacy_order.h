// The legacy (BBS) devices behind the legacy boot options and their order in "LegacyDevOrder": one group
// per legacy option (u32 device type, u16 length = 2 + 2 x devices, then one u16 per device: low byte the
// BBS table index, high byte 0xFF when disabled). A group that does not lie wholly inside the image makes
// the image damaged; every reader stops there.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "boot/options/boot_options.h"
#include "engine/vars/cache.h"
#include "platform/uefi/legacy_bios.h"

namespace boot {

inline constexpr size_t kLegacyGroupHeader = 6;
inline constexpr uint16_t kLegacyDeviceDisabledBits = 0xFF00;

struct LegacyGroup {
  size_t offset = 0;  // of the group's header in the image
  uint32_t type = 0;
  uint16_t length = 0;
  size_t devices = 0;
  size_t end() const { return offset + sizeof(uint32_t) + length; }
  size_t device_at(size_t k) const { return offset + kLegacyGroupHeader + 2 * k; }
};
// The group at `at`; false when the image is damaged there or ends.
bool ReadLegacyGroup(std::span<const uint8_t> image, size_t at, LegacyGroup* group);

// The Legacy BIOS, located once; EFI_NOT_FOUND (every legacy operation gives up) without one.
efi::Status LocateLegacyBios(efi::LegacyBios** bios);
// The BBS table of the Legacy BIOS (null and 0 without one).
std::span<const efi::BbsTableEntry> BbsTable();

// Matches the stored groups to the legacy options in BootOrder's order, re-enables what may be enabled,
// names every device and writes the new "LegacyDevOrder" and BootOrder; a legacy option whose group is not
// found leaves BootOrder. Nothing is written for a damaged image.
efi::Status RebuildLegacyDevOrder();

// The name of a legacy option: its first device in the cached order, "Disabled in BBS Order", or null for
// a damaged order.
const efi::Char16* GetBbsOptionName(const BootOptionEntry& entry);
bool IsLegacyDeviceDisabled(const BootOptionEntry& entry, size_t device, bool check_order);

// The legacy option whose devices the BBS order questions edit, kept by its number.
void SelectLegacyGroup(size_t n);
BootOptionEntry* CurrentLegacyGroup();
uint16_t CurrentLegacyDeviceCount();
// By option number: selects that legacy option (its device count, 0 when it is none), and tells which.
uint16_t SelectLegacyGroupByNumber(uint16_t number);
bool CurrentLegacyGroupNumber(uint16_t* number);

// The write of one position of the current group (at byte `offset` of the cached image) as the whole new
// image. EFI_NOT_FOUND without a current group, EFI_INVALID_PARAMETER for a position outside it.
efi::Status ApplyBbsOrderChange(uint32_t offset, const void* value, size_t value_size, void** image,
                                size_t* image_size);
// The value '+' or '-' gives the position at byte `offset`; false when it stays.
bool StepBbsOrderValue(uint32_t offset, bool backwards, uint16_t* value);

// Reorders an image's groups to follow BootOrder. The image and the options' group offsets change together,
// and only when the whole of BootOrder was walked.
efi::Status SyncLegacyDevOrder(uint8_t** image, size_t* size);

// The save of the cached image: the groups of the legacy options in BootOrder's order, where each device
// of an option that its group no longer lists takes a disabled marker's place, disabled, and has its path
// listed in "DisabledDevs". The cache entry and the options' group offsets follow the stored image. A
// damaged group stores nothing (EFI_VOLUME_CORRUPTED); without a Legacy BIOS storage is left as it is.
efi::Status SaveLegacyDevOrder(engine::VariableCacheEntry* entry);
// Loading defaults: the defaults' image reordered to BootOrder becomes the cached one.
efi::Status SyncCachedLegacyDevOrder(const uint8_t* defaults, size_t size);

void ResetLegacyOrder();

}  // namespace boot
