// StringControl: a STRING question on a row of the text setup screen: the prompt, and the stored text from
// the value column on. Enter opens an edit popup on the text; a text shorter than the question's minimum or
// longer than its maximum is refused with "Invalid Input Range" and the old text stays.
#pragma once
#include "textui/question_value.h"
#include "textui/ui_object.h"

namespace textui {

struct StringControl {
  UiControl control;
  const ControlRecord* question;  // the engine's record
  uint16_t value_offset;
  uint16_t maximum, minimum;  // characters
  uint8_t prompt_colour, prompt_focused_colour, value_colour, value_focused_colour;
  RefreshCountdown refresh;
  efi::Char16* value;  // owned, maximum + 1 characters: the text as last read
  ValueChangeCookie cookie;
};

const ControlMethodTable& StringControlTable();

}  // namespace textui
