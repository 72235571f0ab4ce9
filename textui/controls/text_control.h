// TextControl: a TEXT statement on a row of the text setup screen: its prompt, and its second text from the
// value column on, in dark grey. It never takes the focus; both texts are fetched again at every draw.
#pragma once
#include "textui/controls/question_value.h"
#include "textui/ui_object.h"

namespace textui {

struct TextControl {
  UiControl control;
  const ControlRecord* question;  // the engine's record
  RefreshCountdown refresh;
};

const ControlMethodTable& TextControlTable();

}  // namespace textui
