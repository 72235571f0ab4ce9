// NumericControl: a NUMERIC question on a row of the text setup screen: the prompt, and from the value column
// on the value in its display base. Typed digits replace the shown value, Enter stores it when it lies in the
// range (else an "Invalid Input Range" box and the old value back), Esc undoes the edit, '+' and '-' step it;
// a refresh interval re-reads it.
#pragma once
#include "textui/question_value.h"
#include "textui/ui_object.h"

namespace textui {

inline constexpr uint16_t kValueColumnOffset = 24;
inline constexpr size_t kNumericTextCapacity =
    26;  // three characters per byte of an 8-byte value, and a sign

struct NumericControl {
  UiControl control;
  // The engine's record of the question (the control holds a copy of its head): the accessors of the forms
  // find the opcode, the storage and the conditions through it. It lives as long as the page.
  const ControlRecord* question;
  efi::Char16 text[kNumericTextCapacity];
  efi::Char16 saved_text[kNumericTextCapacity];  // the text before the edit (Esc puts it back)
  uint16_t value_offset;
  uint16_t max_length;
  NumericRange range;
  uint64_t value;
  RefreshCountdown refresh;
  uint8_t prompt_colour, prompt_focused_colour, value_colour, edit_colour;
  ValueChangeCookie cookie;
};

const ControlMethodTable& NumericControlTable();
// The table's slots, for the board's overrides (see board_text_overrides.h), and the class's own slots.
ControlMethodTable& NumericControlSlots();
const ControlMethodTable& OwnNumericControlTable();

// The value change that the screen stores: the cookie's value, at its width, into the variable cache.
void StoreValueChange(void* context, UiObject* sender, void* cookie);

}  // namespace textui
