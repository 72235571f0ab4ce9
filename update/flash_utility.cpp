#include "update/flash_utility.h"

#include "update/capsule_lookup.h"

namespace update {

void FlashFromCapsule(FlashFrontEnd& front_end) {
  if (BootMode() != kBootModeFlashUpdate) return;
  std::span<const uint8_t> image = FindUpdateCapsule();
  if (image.empty()) {
    front_end.MessageBox(u"", u"Update failed!");
    return;
  }
  (void)CheckConfirmFlash(image, FlashRoad::Capsule, front_end);
}

}  // namespace update
