// PasswordControl: a PASSWORD question on a row of the text setup screen, shown by its prompt. Enter asks for
// the current password when one is stored, then the new one and its confirmation; an empty new password
// clears the stored one after a warning. Setup passwords are compared and kept upper-cased and converted, as
// the power-on check expects them. Every typed text is wiped before its memory goes back.
#pragma once
#include "textui/ui_object.h"

namespace textui {

struct PasswordChangeCookie {
  ControlCallbackCookie header{CookieKind::PasswordChange, sizeof(PasswordChangeCookie)};
  uint32_t variable_id = 0;
  uint32_t storage_offset = 0;
  uint32_t storage_width = 0;  // bytes: twice the question's maximum
  uint32_t refused = 0;        // set by the callback when the password was not taken
  const efi::Char16* text = nullptr;
  uint64_t reserved = 0;
};
static_assert(sizeof(PasswordChangeCookie) == 40);

struct PasswordControl {
  UiControl control;
  const ControlRecord* question;  // the engine's record
  uint16_t minimum, maximum;      // characters
  uint8_t focused_colour;
  PasswordChangeCookie cookie;
};

const ControlMethodTable& PasswordControlTable();

// Whether the typed text is the question's stored password (after the same upper-casing and conversion that
// storing applies).
bool PasswordMatches(const ControlRecord& question, const efi::Char16* typed);
// Whether a password is stored for the question.
bool PasswordStored(const ControlRecord& question);

}  // namespace textui
