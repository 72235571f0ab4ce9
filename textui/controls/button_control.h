// The two buttons of the text setup screen. ResetButtonControl shows a RESET_BUTTON statement; Enter puts
// back the values of the statement's default store for every question of the page. ActionControl shows an
// ACTION question; Enter marks a reset when the question asks for one, routes the question's configuration
// string and runs the driver's callback. LabelControl shows a statement's prompt on one row (cut to its
// width) or wrapped over its height; Enter tells its owner.
#pragma once
#include "textui/controls/question_value.h"
#include "textui/ui_object.h"

namespace textui {

struct ButtonControl {
  UiControl control;
  const ControlRecord* question;  // the engine's record; it lives as long as the page
  uint8_t focused_foreground, focused_background;
  RefreshCountdown refresh;  // an action's re-read interval; unused by the reset button
};
using ResetButtonControl = ButtonControl;
using ActionControl = ButtonControl;
using LabelControl = ButtonControl;

const ControlMethodTable& ResetButtonControlTable();
const ControlMethodTable& ActionControlTable();
const ControlMethodTable& LabelControlTable();

}  // namespace textui
