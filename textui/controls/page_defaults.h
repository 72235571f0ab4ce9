// The defaults of one default store put back for a whole form set: what a reset button does.
#pragma once
#include <cstdint>

#include "engine/data/setup_data.h"
#include "platform/uefi/base.h"

namespace textui {

// Writes, for every control of the form set of `control` (every page with its HII handle), the value that
// default store `default_id` gives it into the variable cache, at the question's offset and never wider than
// its value. Controls without an entry for the store keep their values. EFI_UNSUPPORTED when the form set is
// gone; otherwise the status of the last write (EFI_SUCCESS when nothing had to be written).
efi::Status LoadPageDefaultsById(const engine::SetupControlRecord& control, uint16_t default_id);

}  // namespace textui
