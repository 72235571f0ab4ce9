// The front end's modal boxes as the update screens use them: the message box and the progress box. The
// session's are the front end's own; tests put scripted ones in.
#pragma once
#include <cstdint>

#include "platform/uefi/base.h"

namespace update {

struct UpdateDialogServices {
  // Type and answer as the front end's message boxes have them.
  efi::Status (*message_box)(const char16_t* title, const char16_t* message, uint8_t type, uint8_t* out);
  // State 1 opens, 2 updates, 3 closes.
  efi::Status (*progress_box)(uint8_t state, const char16_t* title, const char16_t* message, uint64_t percent,
                              void** box);
};

// The front end's boxes.
const UpdateDialogServices& FrontEndDialogs();

}  // namespace update
