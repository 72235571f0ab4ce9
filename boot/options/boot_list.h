// The boot list: a flat numbering of what can be booted, as the boot menus and the setup's boot-now items
// show it. An ordinary option is one item, a legacy option one item per device. The items are numbered
// either in the order of the option list or in the boot order; whoever names an item by number says which
// numbering it used, and the launch resolves the number in that same numbering.
#pragma once
#include <cstddef>
#include <cstdint>

#include "boot/options/boot_options.h"

namespace boot {

enum class ItemOrder : uint8_t { OptionList, BootOrder };

uint16_t CountBootListItems();
// The option behind item n, and the device within a legacy option (0 for others); false when n is out of
// range or the boot order cannot be read.
bool ResolveBootListItem(size_t n, ItemOrder order, BootOptionEntry** entry, size_t* device);
// The item's name (not owned), or null.
const efi::Char16* GetBootListItemName(size_t n, ItemOrder order);
bool IsBootOptionOutOfOrder(const BootOptionEntry& entry, bool check_order);
bool IsBootListItemDisabled(size_t n, ItemOrder order, bool check_order);

// Boots item n with BootCurrent set and the boot-list marker installed for the length of the launch.
efi::Status LaunchBootListItem(size_t n, ItemOrder order);

struct BootNowItem {
  const efi::Char16* text;  // not owned
  uint32_t index;
};
struct BootNowList {
  BootNowItem* items = nullptr;
  size_t count = 0;
};
// Writes BootNowCount and lists the items in the boot order.
efi::Status PrepareBootMenuList();
const BootNowList& BootNow();
void FreeBootNowList();

// Hook 28's fallback: boots the chosen item, then every other enabled one.
void BootMenuSelectionBoot();
void SetBootMenuSelection(uint16_t index);
// Hook 28's member: notes that the boot menu ran ("BbsPopupCalled"), then boots the choice.
void MarkBootMenuCalled();
uint64_t MarkBootMenuCalledHook(void* object, uint64_t value);
uint64_t BootMenuSelectionBootHook(void* object, uint64_t value);
inline constexpr efi::Guid kBootMenuStateGuid = efi::MakeGuid("B540A530-6978-4DA7-91CB-7207D764D262");

}  // namespace boot
