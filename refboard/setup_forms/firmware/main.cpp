// The forms driver's image entry: the package list comes from the image's own HII resource.
#include "platform/system.h"
#include "refboard/setup_forms/forms_driver.h"

namespace platform {
efi::Status ImageMain(efi::Handle image, efi::SystemTable* table) {
  void* list = nullptr;
  if (efi::IsError(Boot().HandleProtocol(image, &efi::kHiiPackageListProtocolGuid, &list))) {
    DebugConsoleWrite("board-forms: the image carries no package list\n");
    return EFI_NOT_FOUND;
  }
  return board_forms::Start(static_cast<const efi::HiiPackageListHeader*>(list));
}
}  // namespace platform
