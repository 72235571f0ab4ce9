// The graphics screen of the power-on phase.
#pragma once
#include "platform/uefi/graphics_output.h"

namespace boot {

// The console's graphics output: the one on the console-output handle, else the first one located.
efi::GraphicsOutput* LocateGraphicsOutput();
// Clears the whole graphics screen to black; nothing without a graphics output.
void ClearGopScreen();

}  // namespace boot

namespace boot {
// The mode nearest to width x height (|dw| + |dh|; on a tie the later mode); EFI_NOT_FOUND without one.
efi::Status SetClosestGopMode(uint64_t width, uint64_t height);
// The current resolution; false without a graphics output.
bool GetScreenResolution(uint64_t* width, uint64_t* height);
}  // namespace boot
