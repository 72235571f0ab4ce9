// OrderedListControl: an ORDERED_LIST question on the text setup screen: the prompt, and the options one per
// row in their stored order. Enter opens a list of them in which '+' and '-' move the highlighted option up
// and down, or the pointer drags it (held on the highlighted row, then moved above or below it); closing the
// list stores the new order.
#pragma once
#include "textui/controls/popup_select_control.h"

namespace textui {

inline constexpr size_t kMaxOrderedOptions = 64;

struct OrderedListControl {
  UiControl control;
  const ControlRecord* question;  // the engine's record
  efi::HiiHandle package;
  uint16_t value_offset;
  uint16_t count, selected;
  uint16_t containers;    // positions the stored value holds
  uint16_t option_width;  // bytes per position
  OptionEntry* options;   // owned, in the stored order
  uint8_t prompt_colour, prompt_focused_colour, value_colour, value_focused_colour;
  RefreshCountdown refresh;
  ListPopup* popup;  // owned; open while the user reorders
  uint8_t popup_done;
  uint8_t dragging;  // the pointer holds the highlighted option
  ValueChangeCookie cookie;
  uint8_t order[kMaxOrderedOptions * sizeof(uint64_t)];  // the value the last report pointed at
};

const ControlMethodTable& OrderedListControlTable();

}  // namespace textui
