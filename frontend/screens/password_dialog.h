// The password dialog of a password question: the current password (only when one is set), the new one and
// its confirmation. Setup passwords are compared and stored upper-cased and converted as the power-on check
// expects them; other drivers' passwords go into their store as typed. Every typed text is wiped before
// its memory goes, whatever way the dialog ends.
#pragma once
#include <cstdint>
#include <string>

#include "platform/uefi/base.h"

namespace engine {
struct SetupControlRecord;
}

namespace frontend {

// What the check of one Ok found.
enum class PasswordResult : uint8_t {
  Stored = 1,
  ClearRequested = 2,
  Invalid = 3,
  WrongCurrent = 4,
  NotStored = 5
};

// Opens the dialog for the password question `question_id` of `page`; EFI_NOT_FOUND when there is none.
efi::Status ShowPasswordDialog(uint16_t page, uint16_t question_id);

// Whether the question holds a password now (its first character is not 0).
bool PasswordIsSet(const engine::SetupControlRecord& question);

// The check and store of one Ok, without the dialog: `current` is empty when none was asked for.
PasswordResult CheckPasswordEntries(const engine::SetupControlRecord& question, bool current_required,
                                    std::u16string& current, std::u16string& typed,
                                    std::u16string& confirmation);
// Stores an empty password (after "Clear Old Password").
efi::Status ClearPassword(const engine::SetupControlRecord& question);

// Overwrites a text's characters before its memory is given back.
void WipeText(std::u16string& text);

}  // namespace frontend
