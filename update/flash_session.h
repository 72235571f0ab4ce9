// The flashing utility's session: started by the front end in the flash-update and recovery boot modes, when
// "EnterPimUpdate" asks for it, or by the setup's special action. The page itself is the front end's; it
// reaches the user through FlashFrontEnd.
#pragma once
#include "update/flash_utility.h"

namespace update {

inline constexpr efi::Guid kEnterPimUpdateGuid = efi::MakeGuid("96569704-FCF8-4D11-9972-95C0E1FF65B7");

// Writes "EnterPimUpdate" as one byte, with the attributes the variable has, or non-volatile and boot-service
// access when it is new.
efi::Status WriteEnterPimUpdate(uint8_t value);

// One line of the file chooser for a listing entry: time, then "<DIR>" or the size, then the name.
void FormatFolderEntry(const FolderEntry& entry, char16_t* line, size_t capacity);

// PimFlashMain: lists "fs0:\", flashes the boot mode's capsule, lets the user choose files until the utility
// is left, and clears "EnterPimUpdate". Returns the status of that write.
efi::Status RunFlashUtility(FlashFolder& folder, FlashFrontEnd& front_end);

// ExitPimFlash: true when the user left. In the recovery and flash-update boot modes leaving resets the
// machine, since there is no setup page to return to.
bool ExitPimFlash(FlashFrontEnd& front_end);

}  // namespace update
