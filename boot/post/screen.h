// The graphics screen of the power-on phase.
#pragma once
#include "engine/core/pool.h"
#include "platform/uefi/graphics_output.h"

namespace boot {

// The graphics output the power-on screen draws on: the first one that belongs to a device (has a device
// path), never a console's virtual one; null without one.
efi::GraphicsOutput* LocateGraphicsOutput();
// Clears the whole graphics screen to black; nothing without a graphics output.
void ClearGopScreen();

}  // namespace boot

namespace boot {
// The mode nearest to width x height (|dw| + |dh|; on a tie the later mode); EFI_NOT_FOUND without one.
efi::Status SetClosestGopMode(uint64_t width, uint64_t height);
// The current resolution; false without a graphics output.
bool GetScreenResolution(uint64_t* width, uint64_t* height);
// The whole graphics screen of width x height, read before a prompt is drawn over the quiet-boot logo; null
// outside quiet boot or without a graphics output.
engine::PoolPtr<efi::BltPixel> CaptureScreen(uint64_t width, uint64_t height);
// Puts a captured screen back (in the mode nearest to its size), and outside quiet boot draws the text
// power-on screen again.
void RestoreScreen(engine::PoolPtr<efi::BltPixel> pixels, uint64_t width, uint64_t height);
}  // namespace boot
