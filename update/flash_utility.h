// The flashing utility's roads into the check-confirm-flash routine.
#pragma once
#include "update/bios_flash.h"

namespace update {

// FlashFromCapsule: in the flash-update boot mode, flashes the capsule the earlier boot phase left, with no
// question. Returns when there is nothing to do or it failed (after "Update failed!"); a flash resets.
void FlashFromCapsule(FlashFrontEnd& front_end);

}  // namespace update
