// The drawing check as a board driver in place of the setup driver: it publishes the post interface.
// host.
#include "refboard/common/modules.h"

efi::Status platform::ImageMain(efi::Handle image, efi::SystemTable* table) {
  return board::StartDrawCheck(image, table);
}
