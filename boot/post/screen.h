// The graphics screen of the power-on phase.
#pragma once
#include "platform/uefi/graphics_output.h"

namespace boot {

// The console's graphics output: the one on the console-output handle, else the first one located.
efi::GraphicsOutput* LocateGraphicsOutput();
// Clears the whole graphics screen to black; nothing without a graphics output.
void ClearGopScreen();

}  // namespace boot
