// The drawing check as a boot application of its own, without the board: it runs at once and shuts down.
#include "refboard/common/modules.h"

efi::Status platform::ImageMain(efi::Handle image, efi::SystemTable* table) {
  return board::RunDrawCheck(image, table);
}
