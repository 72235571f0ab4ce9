// The running firmware's flash device, with the board's public key from the build.
#include "refboard/flash/board_public_key.h"
#include "refboard/flash/flash_modules.h"

efi::Status platform::ImageMain(efi::Handle image, efi::SystemTable* table) {
  return board::StartResidentFlash(image, table, board::kBoardPublicKey);
}
