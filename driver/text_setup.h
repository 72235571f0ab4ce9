// The setup session that the boot flow runs: the graphical front end, or the text setup screen where the
// graphical one cannot run (no graphics output or no pointer) or when the board chooses text mode.
#pragma once
#include "platform/uefi/base.h"

namespace driver {

efi::Status RunSetupSession();
// One session of the text setup screen over the parsed forms; resets without returning when the session
// asked for a reset.
efi::Status RunTextSetup();
// Gives the text setup screen the boot options' list rows and the platform's languages, which the
// graphical pages show too.
void BindTextOptionLists();

}  // namespace driver
