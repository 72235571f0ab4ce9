#include "boot/options/boot_list.h"

#include "boot/context.h"
#include "boot/launch/launch.h"
#include "boot/launch/legacy_boot.h"
#include "boot/options/legacy_order.h"
#include "boot/services.h"
#include "boot/variables.h"
#include "engine/core/hooks.h"
#include "engine/core/pool.h"
#include "engine/text/screen.h"
#include "engine/vars/cache.h"
#include "platform/system.h"

namespace boot {
namespace {

constexpr uint16_t kMissingBootNowCount = 2;
constexpr uint16_t kMenuTextColumns = 100, kMenuTextRows = 31;

size_t ItemsOf(const BootOptionEntry& entry) { return IsBbsOption(entry) ? entry.legacy_device_count : 1; }

// The stored boot order, each number once.

// The boot order as setup holds it: the cached order, where an inactive option stands as the disabled number
// (the stored order until the cache is loaded). `as_shown` replaces the order from its first disabled number
// on with the options it does not hold, in list order, as the boot lists show them.
StoredOrder ReadSetupOrder(bool as_shown) {
  size_t size = 0;
  engine::PoolPtr<uint8_t> cached(
      static_cast<uint8_t*>(engine::GetCachedVariableCopy(engine::variable_id::kBootOrder, &size)));
  if (!cached) return ReadBootOrder();
  StoredOrder order;
  order.read = true;
  size_t capacity = size / sizeof(uint16_t);
  if (!capacity) return order;
  order.numbers.reset(static_cast<uint16_t*>(engine::PoolAllocZero(capacity * sizeof(uint16_t))));
  if (!order.numbers) return order;
  platform::ByteReader reader(std::span<const uint8_t>(cached.get(), size));
  uint16_t* numbers = order.numbers.get();
  for (size_t i = 0; i < capacity; i++) numbers[i] = reader.PeekAt<uint16_t>(i * sizeof(uint16_t));
  order.count = capacity;
  if (!as_shown) return order;
  const uint16_t disabled = DisabledBootOptionNumber();
  size_t first = 0;
  while (first < capacity && numbers[first] != disabled) first++;
  if (first == capacity) return order;
  const BootOptionList& list = BootCtx().boot_options;
  size_t at = first;
  for (size_t i = 0; i < list.count && at < capacity; i++) {
    bool held = false;
    for (size_t k = 0; k < first && !held; k++) held = numbers[k] == list.entries[i].number;
    if (!held) numbers[at++] = list.entries[i].number;
  }
  order.count = at;
  return order;
}

}  // namespace

uint16_t CountBootListItems() {
  const BootOptionList& list = BootCtx().boot_options;
  size_t items = 0;
  for (size_t i = 0; i < list.count; i++) items += ItemsOf(list.entries[i]);
  return uint16_t(items);
}

bool ResolveBootListItem(size_t n, ItemOrder order, BootOptionEntry** entry, size_t* device) {
  BootOptionList& list = BootCtx().boot_options;
  auto take = [&](BootOptionEntry& option) {
    size_t items = ItemsOf(option);
    if (n < items) {
      *entry = &option;
      *device = n;
      return true;
    }
    n -= items;
    return false;
  };
  if (order == ItemOrder::OptionList) {
    for (size_t i = 0; i < list.count; i++)
      if (take(list.entries[i])) return true;
    return false;
  }
  StoredOrder stored = ReadSetupOrder(true);
  if (!stored.read) return false;
  // An entry that names no option ends the walk.
  for (size_t i = 0; i < stored.count; i++) {
    BootOptionEntry* option = FindBootOption(stored.numbers.get()[i]);
    if (!option) return false;
    if (take(*option)) return true;
  }
  return false;
}

const efi::Char16* GetBootListItemName(size_t n, ItemOrder order) {
  BootOptionEntry* entry = nullptr;
  size_t device = 0;
  if (!ResolveBootListItem(n, order, &entry, &device)) return nullptr;
  if (IsBbsOption(*entry)) return entry->legacy_devices ? entry->legacy_devices[device].name : nullptr;
  return entry->description;
}

bool IsBootOptionOutOfOrder(const BootOptionEntry& entry, bool check_order) {
  if (!check_order) return !IsActive(entry);
  StoredOrder stored = ReadSetupOrder(false);
  if (!stored.read) return true;
  size_t limit = BootCtx().boot_options.count;
  for (size_t i = 0; i < stored.count && i < limit; i++)
    if (stored.numbers.get()[i] == entry.number) return false;
  return true;
}

bool IsBootListItemDisabled(size_t n, ItemOrder order, bool check_order) {
  if (order == ItemOrder::BootOrder && !ReadSetupOrder(false).read) return true;
  BootOptionEntry* entry = nullptr;
  size_t device = 0;
  if (!ResolveBootListItem(n, order, &entry, &device)) return false;
  if (IsBbsOption(*entry)) return IsLegacyDeviceDisabled(*entry, device, check_order);
  return IsBootOptionOutOfOrder(*entry, check_order);
}

efi::Status LaunchBootListItem(size_t n, ItemOrder order) {
  engine::RunHook(engine::HookId::BootByIndex);
  if (!BootCtx().boot_options.count) return EFI_NOT_FOUND;
  BootOptionEntry* entry = nullptr;
  size_t device = 0;
  if (!ResolveBootListItem(n, order, &entry, &device)) return EFI_OUT_OF_RESOURCES;
  // A legacy device goes first among the BBS priorities; without a Legacy BIOS it cannot boot.
  if (IsBbsOption(*entry) && efi::IsError(PrioritizeBbsDevice(*entry, device))) return EFI_UNSUPPORTED;
  uint16_t number = entry->number;
  efi::Ignore(WriteVariable(u"BootCurrent", efi::kGlobalVariableGuid, vars::kVolatileRuntime, &number,
                            sizeof(number)));
  efi::Handle marker = nullptr;
  efi::Status installed = platform::Boot().InstallProtocolInterface(&marker, &kBootListLaunchMarkerGuid,
                                                                    efi::InterfaceType::Native, nullptr);
  efi::Status status =
      LaunchDevicePath(entry->file_path, entry->optional_data, entry->optional_data_size, true);
  if (!efi::IsError(installed))
    efi::Ignore(platform::Boot().UninstallProtocolInterface(marker, &kBootListLaunchMarkerGuid, nullptr));
  efi::Ignore(DeleteVariable(u"BootCurrent", efi::kGlobalVariableGuid));
  return status;
}

efi::Status PrepareBootMenuList() {
  BootContext& c = BootCtx();
  FreeBootNowList();
  if (FlowServices().process_setup_entry) FlowServices().process_setup_entry();
  uint16_t items = CountBootListItems();
  efi::Ignore(WriteVariableIfChanged(u"BootNowCount", vars::kBootNowCountGuid, vars::kBootService, &items,
                                     sizeof(items)));
  // The cache is not read again here: a menu opened from a running session would drop its unsaved changes.
  engine::TextScreenState& screen = engine::TextScreen();
  screen.columns = kMenuTextColumns;
  screen.rows = kMenuTextRows;
  OwnedVariable stored = ReadVariable(u"BootNowCount", vars::kBootNowCountGuid);
  uint16_t count = kMissingBootNowCount;
  if (stored.data && stored.size >= sizeof(uint16_t))
    count = platform::ByteReader(stored.bytes()).PeekAt<uint16_t>(0);
  if (!count) return EFI_SUCCESS;
  c.boot_now.items = static_cast<BootNowItem*>(engine::PoolAllocZero(count * sizeof(BootNowItem)));
  if (!c.boot_now.items) return EFI_OUT_OF_RESOURCES;
  c.boot_now.count = count;
  for (uint32_t i = 0; i < count; i++)
    c.boot_now.items[i] = {GetBootListItemName(i, ItemOrder::BootOrder), i};
  return EFI_SUCCESS;
}

const BootNowList& BootNow() { return BootCtx().boot_now; }

void FreeBootNowList() {
  BootNowList& list = BootCtx().boot_now;
  efi::Ignore(engine::FreePoolAndClear(&list.items));
  list.count = 0;
}

void SetBootMenuSelection(uint16_t index) { BootCtx().boot_menu_selection = index; }

void BootMenuSelectionBoot() {
  BootContext& c = BootCtx();
  if (c.enter_setup_request) return;
  // The menu listed the items in the boot order: the chosen number is resolved there.
  uint16_t chosen = c.boot_menu_selection;
  efi::Ignore(LaunchBootListItem(chosen, ItemOrder::BootOrder));
  for (size_t i = 0; i < c.boot_now.count; i++)
    if (i != chosen && !IsBootListItemDisabled(i, ItemOrder::BootOrder, false))
      efi::Ignore(LaunchBootListItem(i, ItemOrder::BootOrder));
}

void MarkBootMenuCalled() {
  constexpr uint32_t kBootMenuCalled = 0x55AA55AA;
  efi::Ignore(WriteVariable(u"BbsPopupCalled", kBootMenuStateGuid, vars::kBootService, &kBootMenuCalled,
                            sizeof(kBootMenuCalled)));
  BootMenuSelectionBoot();
}

uint64_t MarkBootMenuCalledHook(void*, uint64_t) {
  MarkBootMenuCalled();
  return 0;
}

uint64_t BootMenuSelectionBootHook(void*, uint64_t) {
  BootMenuSelectionBoot();
  return 0;
}

}  // namespace boot
