// Removing boot and driver options from setup. The option leaves the list and the cached order at once;
// its Boot#### or Driver#### variable is deleted only when the session saves, so leaving setup without
// saving keeps it in storage.
#pragma once
#include <cstdint>

#include "platform/uefi/base.h"

namespace boot {

// EFI_NOT_FOUND for a number that names no option; a legacy (BBS) option is never deleted and answers
// EFI_SUCCESS without a change.
efi::Status DeleteBootOption(uint16_t number);
efi::Status DeleteDriverOption(uint16_t number);

// Hook 13 member: deletes the variables of the options removed since the last save.
uint64_t DeleteRemovedOptionsHook(void* object, uint64_t value);
// Forgets the removals not yet saved (a new boot, tests).
void ForgetRemovedOptions();

}  // namespace boot
