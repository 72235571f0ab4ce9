// The image entry: the module itself is plain UEFI code (see ../hw_monitor.cpp).
#include "refboard/common/modules.h"

efi::Status platform::ImageMain(efi::Handle image, efi::SystemTable* table) {
  return board::StartHwMonitor(image, table);
}
