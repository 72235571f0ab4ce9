// Entering and leaving graphical setup: the mode switch, the pointer, one session, the teardown, and the
// reset that a session may ask for.
#pragma once
#include "frontend/geometry.h"
#include "platform/uefi/graphics_output.h"
#include "platform/uefi/system_table.h"

namespace frontend {

// Selects the first mode 1024 pixels wide, whatever its height; without one the mode stays.
void SetGopMode1024(efi::GraphicsOutput* gop);

// The setup-entry step, once per boot: the entry announcement, the setup-entry password hook, the graphics
// mode when setup owns the screen, the announcement again and the progress code. Later calls do nothing.
void ProcessSetupEntry();
// A new boot: the next session runs the setup-entry step again (a host test's machine is one boot).
void ForgetSetupEntry();

// Runs one session. EFI_NOT_FOUND without graphics output or pointer protocol: setup is not entered and
// nothing of the front end is built. Resets without returning when the session asked for a reset.
efi::Status LaunchGraphicalSetup(efi::Handle image, efi::SystemTable* table);

// The boot flow's entry: one session while the setup-active flag is up.
efi::Status RunGraphicalSetup();

// A change that takes effect only after a reset: the session ends in one.
void SetResetRequired();
bool ResetRequired();

// The geometry of the last launch.
const ScreenGeometry& LastGeometry();

}  // namespace frontend
