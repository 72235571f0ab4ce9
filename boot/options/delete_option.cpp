#include "boot/options/delete_option.h"

#include <cstring>

#include "boot/context.h"
#include "boot/options/boot_list.h"
#include "boot/options/boot_options.h"
#include "boot/variables.h"
#include "engine/core/pool.h"
#include "engine/vars/cache.h"
#include "platform/system.h"
#include "platform/uefi/post_interface.h"

namespace boot {
namespace {

// The cached counts that the setup's boot pages show.
constexpr uint32_t kBootManagerId = 11, kBootNowCountId = 12, kDriverManagerId = 22;
constexpr uint8_t kOkBox = 1;
constexpr efi::Char16 kDeletedTitle[] = u"SUCCESS";
constexpr efi::Char16 kBootDeletedText[] = u"Boot Option Deleted Successfully";
constexpr efi::Char16 kDriverDeletedText[] = u"Driver Deleted Successfully";

struct RemovedNumbers {
  uint16_t* numbers = nullptr;  // pool
  size_t count = 0;
};
RemovedNumbers removed_boot, removed_driver;

bool Remember(RemovedNumbers& removed, uint16_t number) {
  void* grown = engine::ResizePool(removed.numbers, removed.count * sizeof(uint16_t),
                                   (removed.count + 1) * sizeof(uint16_t));
  if (!grown) return false;
  removed.numbers = static_cast<uint16_t*>(grown);
  removed.numbers[removed.count++] = number;
  return true;
}

void Forget(RemovedNumbers& removed) {
  efi::Ignore(engine::FreePoolAndClear(&removed.numbers));
  removed.count = 0;
}

struct Target {
  BootOptionList& list;
  uint32_t order_id;
  uint32_t count_id;
  RemovedNumbers& removed;
  const efi::Char16* text;
};

efi::Status DeleteOption(const Target& t, uint16_t number, bool boot) {
  void* found = nullptr;
  efi::Status status = platform::Boot().LocateProtocol(&efi::kPostInterfaceGuid, nullptr, &found);
  if (efi::IsError(status)) return status;
  auto* post = static_cast<efi::PostInterface*>(found);
  size_t index = 0;
  while (index < t.list.count && t.list.entries[index].number != number) index++;
  if (index == t.list.count) return EFI_NOT_FOUND;
  if (boot && IsBbsOption(t.list.entries[index])) return EFI_SUCCESS;

  // The cached order without the number; a cached order that cannot be read leaves everything as it is.
  size_t size = 0;
  engine::PoolPtr<uint16_t> order(static_cast<uint16_t*>(engine::GetCachedVariableCopy(t.order_id, &size)));
  if (!order) return EFI_NOT_FOUND;
  size_t count = 0, entries = size / sizeof(uint16_t);
  for (size_t i = 0; i < entries; i++)
    if (order.get()[i] != number && count + 1 < t.list.count) order.get()[count++] = order.get()[i];
  if (!Remember(t.removed, number)) return EFI_OUT_OF_RESOURCES;

  BootOptionEntry gone = t.list.entries[index];
  std::memmove(&t.list.entries[index], &t.list.entries[index + 1],
               (t.list.count - index - 1) * sizeof(BootOptionEntry));
  t.list.count--;
  efi::Ignore(engine::FreePoolAndClear(&gone.description));
  efi::Ignore(engine::FreePoolAndClear(&gone.file_path));
  efi::Ignore(engine::FreePoolAndClear(&gone.optional_data));
  efi::Ignore(engine::FreePoolAndClear(&gone.legacy_devices));

  efi::Ignore(engine::ReplaceCachedVariable(t.order_id, order.get(), count * sizeof(uint16_t)));
  uint16_t options = uint16_t(t.list.count);
  status = engine::SetCachedVariableBytesQuiet(t.count_id, 0, sizeof(options), &options);
  if (boot) {
    uint16_t items = CountBootListItems();
    status = engine::SetCachedVariableBytesQuiet(kBootNowCountId, 0, sizeof(items), &items);
  }
  if (efi::IsError(status)) return status;
  uint8_t choice = 0;
  efi::Ignore(post->PostMessageBox(kDeletedTitle, t.text, kOkBox, &choice));
  return EFI_SUCCESS;
}

void DeleteVariables(RemovedNumbers& removed, OptionKind kind, BootOptionEntry* (*still_listed)(uint16_t)) {
  for (size_t i = 0; i < removed.count; i++) {
    // A number taken again by a new option since the removal keeps its variable.
    if (still_listed(removed.numbers[i])) continue;
    efi::Char16 name[kOptionNameChars];
    OptionVariableName(kind, removed.numbers[i], name);
    efi::Ignore(DeleteVariable(name, efi::kGlobalVariableGuid));
  }
  Forget(removed);
}

}  // namespace

efi::Status DeleteBootOption(uint16_t number) {
  BootContext& c = BootCtx();
  return DeleteOption(
      {c.boot_options, engine::variable_id::kBootOrder, kBootManagerId, removed_boot, kBootDeletedText},
      number, true);
}

efi::Status DeleteDriverOption(uint16_t number) {
  BootContext& c = BootCtx();
  if (!c.driver_options.count) return EFI_SUCCESS;
  return DeleteOption({c.driver_options, engine::variable_id::kDriverOrder, kDriverManagerId, removed_driver,
                       kDriverDeletedText},
                      number, false);
}

uint64_t DeleteRemovedOptionsHook(void*, uint64_t) {
  DeleteVariables(removed_boot, OptionKind::Boot, &FindBootOption);
  DeleteVariables(removed_driver, OptionKind::Driver, &FindDriverOption);
  return 0;
}

void ForgetRemovedOptions() {
  Forget(removed_boot);
  Forget(removed_driver);
}

}  // namespace boot
