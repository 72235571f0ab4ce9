// SubmenuControl: a link to another page (a REF question), drawn as an arrow and the prompt. Enter reports
// the page it leads to through the go-to-page cookie.
#pragma once
#include "textui/ui_object.h"

namespace textui {

struct GoToPageCookie {
  ControlCallbackCookie header{CookieKind::GoToPage, sizeof(GoToPageCookie)};
  uint16_t page = 0;
  uint16_t reserved = 0;
};
static_assert(sizeof(GoToPageCookie) == 12);

struct SubmenuControl {
  UiControl control;
  const ControlRecord* question;  // the engine's record
  uint8_t prompt_colour, prompt_focused_colour, text_colour, text_focused_colour;
  GoToPageCookie cookie;
};

const ControlMethodTable& SubmenuControlTable();

}  // namespace textui
