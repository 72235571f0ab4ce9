// The flashing utility's entries in the graphical setup: the front end starts it in the flash-update and
// recovery boot modes and when "EnterPimUpdate" asks for it; the setup's special action starts it from a
// page.
#pragma once
#include "platform/uefi/base.h"

namespace update {

// PimFlashMain: shows the flash page over the running setup session, flashes the boot mode's capsule, lets
// the user choose files until the utility is left, and clears "EnterPimUpdate" (its status is returned).
// EFI_NOT_READY outside a session.
efi::Status PimFlashMain();

// The special action that opens the flashing utility.
void RunPimFlash();

// At the start of a setup session: the flashing utility in the flash-update and recovery boot modes and when
// "EnterPimUpdate" holds 1; nothing otherwise.
efi::Status FlashUtilityAtSessionStart();

// The flash-update and recovery boot modes: the utility opens in place of the setup.
bool FlashUtilityReplacesSetup();

}  // namespace update
