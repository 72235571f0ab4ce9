// The one edit loop of the text setup screen's string and password questions: an edit popup titled with a
// prompt, its text typed until Enter or Esc. A secret entry is masked, and every copy of it is wiped before
// its memory goes back.
#pragma once
#include <cstdint>

#include "platform/uefi/base.h"

namespace textui {

// Asks for a text of at most `maximum` characters under the prompt `prompt` of `package` (all ones: the
// program's own strings), starting from `initial` (null: empty). EFI_SUCCESS with a pool copy in *typed,
// EFI_ABORTED for Esc, or the popup's error.
efi::Status AskText(uint64_t package, uint16_t prompt, uint16_t maximum, bool secret,
                    const efi::Char16* initial, efi::Char16** typed);
// Overwrites a typed text and frees it; clears the pointer.
void WipeTypedText(efi::Char16** text);

}  // namespace textui
