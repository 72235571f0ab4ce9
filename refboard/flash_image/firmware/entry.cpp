// The flash driver that a signed BIOS image carries in its flash driver file.
#include "refboard/flash/board_public_key.h"
#include "refboard/flash/flash_modules.h"

efi::Status platform::ImageMain(efi::Handle image, efi::SystemTable* table) {
  return board::StartImageFlash(image, table, board::kBoardPublicKey);
}
