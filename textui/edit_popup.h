// The text-entry box: a popup titled with a question's prompt holding one editable text of at most the
// question's maximum length, optionally masked.
#pragma once
#include "textui/popup_window.h"
#include "textui/text_screen.h"

namespace textui {

struct EditPopup {
  PopupWindow popup;
  TextScreenBuffer* saved_screen;
  uint8_t secret;
  uint16_t shown_rows;
  efi::Char16* blank_line;  // owned, width - 2 blanks
  uint16_t maximum_length;
  efi::Char16* text;    // owned, maximum length + 1 characters
  efi::Char16* backup;  // owned, the text before the first change
  efi::Char16 mask;
};

// A STRING-shaped record: prompt at byte 2, maximum length at byte 14.
struct StringRecord {
  uint8_t opcode;
  uint8_t length;
  uint16_t prompt;
  uint16_t help;
  uint16_t question_id;
  uint16_t variable_id;
  uint16_t variable_offset;
  uint8_t question_flags;
  uint8_t flags;
  uint8_t min_size;
  uint8_t max_size;
};
static_assert(sizeof(StringRecord) == 16);
inline constexpr uint8_t kStringOpcode = 0x1C, kPasswordOpcode = 0x08;

const ControlMethodTable& EditPopupTable();
efi::Status EditPopupSetSecret(EditPopup* popup, uint8_t secret);
efi::Status EditPopupSetText(EditPopup* popup, const efi::Char16* text);

// Where the text cursor belongs after the last Draw (the modal loop hands it to the console).
struct EditCursor {
  uint16_t column, row;
};
EditCursor LastEditCursor();

}  // namespace textui
