// The image entry: the application itself is plain UEFI code (see ../bootapp.cpp).
#include "refboard/common/modules.h"

efi::Status platform::ImageMain(efi::Handle image, efi::SystemTable* table) {
  return board::RunBootApp(image, table);
}
