// PopupSelectControl: a ONE_OF or CHECKBOX question on a row of the text setup screen: the prompt, and the
// current option's text in brackets from the value column on; Enter opens the list of options, '+' and '-'
// step through them in place; a new option is stored at once. A stored value that names no option is replaced
// by the standard default, or by the option of the smallest value, written at the question's width.
//
// A question that stands for a list (option_lists.h) is shown as one of its rows: the row's prompt and
// options come from the list, the current option is the list's, nothing is written back in its place, and
// the report's value is the chosen option's index in the row (the list stores it).
#pragma once
#include "platform/uefi/hii.h"
#include "textui/controls/question_value.h"
#include "textui/option_lists.h"
#include "textui/ui_object.h"

namespace textui {

struct ListPopup;

struct PopupSelectControl {
  UiControl control;
  const ControlRecord* question;  // the engine's record, as for the numeric control
  efi::HiiHandle package;
  uint16_t value_offset;
  uint16_t width;  // the question's storage width in bytes
  uint16_t selected;
  uint16_t count;
  OptionEntry* options;  // owned
  RefreshCountdown refresh;
  uint8_t prompt_colour, prompt_focused_colour, value_colour, value_focused_colour;
  uint64_t reported;  // the value the last report pointed at
  ValueChangeCookie cookie;
  ListPopup* popup;  // owned; open while the user chooses from the list
  uint8_t popup_done, popup_chose;
  uint16_t popup_choice;
  uint16_t row;             // the row of a list question, kNotListRow for any other
  uint16_t row_current;     // the list's current option of the row
  efi::Char16* row_prompt;  // owned: the row's own prompt
};

const ControlMethodTable& PopupSelectControlTable();
// The question's visible options, into an owned array (an earlier one is freed); the package of their texts.
efi::Status LoadQuestionOptions(const ControlRecord* question, OptionEntry** options, uint16_t* count,
                                efi::HiiHandle* package);
// Finds the current option from the stored value (with the fallbacks above) and returns its index.
uint16_t FindCurrentOption(PopupSelectControl& control);
// Shows row `row` of the list question the control was initialized with.
efi::Status ShowOptionListRow(UiObject* object, uint16_t row);

}  // namespace textui
