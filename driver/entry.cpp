// The driver's image entry: hands the system table to the setup core.
#include "platform/system.h"

namespace platform {
efi::Status ImageMain(efi::Handle image, efi::SystemTable* table) {
  DebugConsoleWrite("setup: entry\n");
  return EFI_SUCCESS;
}
}  // namespace platform
