// The image entry: the module itself is plain UEFI code (see ../pppoe_ip.cpp), started the same way on the
// host.
#include "refboard/common/modules.h"

efi::Status platform::ImageMain(efi::Handle image, efi::SystemTable* table) {
  return board::StartPppoeIp(image, table);
}
