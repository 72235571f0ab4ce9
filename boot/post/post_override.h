// Another module's post override interface: looked for before every dialog operation and password prompt.
// Each look hands it the shared POST data (pointers that stay valid for the driver's life) and the image.
#pragma once
#include "platform/uefi/graphics_output.h"
#include "platform/uefi/post_override.h"

namespace boot {

// The interface when it is present and took the hand-over, else null (the caller then does the work itself).
efi::PostOverrideInterface* LocatePostOverride();
// Forgets the remembered interface (tests, and a module that went away).
void ForgetPostOverride();
// The graphics output last located for the POST screen; its address is what the override reads.
void RememberGraphicsOutput(efi::GraphicsOutput* gop);

}  // namespace boot
