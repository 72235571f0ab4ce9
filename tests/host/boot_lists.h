// The boot order lists bound for a test as the driver binds them: the options read from the store, the
// disabled-option numbers and the order change, and everything forgotten again afterwards.
#pragma once
#include "boot/context.h"
#include "boot/options/delete_option.h"
#include "boot/options/order_options.h"
#include "boot/options/order_upkeep.h"
#include "engine/vars/cache.h"

namespace host {

// Builds the option lists from the store (run inside the machine) and binds the order services.
inline efi::Status BindBootOrderLists() {
  EFI_TRY(boot::BuildOptionLists());
  engine::BootListServices lists;
  lists.boot_disabled_number = &boot::DisabledBootOptionNumber;
  lists.driver_disabled_number = &boot::DisabledDriverOptionNumber;
  lists.apply_order_change = &boot::ApplyCachedOrderChange;
  engine::BindBootListServices(lists);
  return EFI_SUCCESS;
}

inline void ForgetBootOrderLists() {
  engine::BindBootListServices({});
  boot::ForgetOrderOptionTexts();
  boot::ForgetRemovedOptions();
  boot::ResetBootContext();
}

}  // namespace host
