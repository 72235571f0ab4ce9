// SubmenuControl: a link to another page (a REF question), drawn as an arrow and the prompt. Enter reports
// the page it leads to through the go-to-page cookie. A row of a link list runs its element's function first.
#pragma once
#include "textui/option_lists.h"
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
  // A row of a link list: the element it stands for (kNotListRow for an ordinary link), its own prompt
  // (owned; null: the question's) and the package of the element's driver.
  uint16_t element;
  efi::Char16* row_prompt;
  uint64_t driver;
};

const ControlMethodTable& SubmenuControlTable();
// Makes the control the row of a link list; it takes the row's prompt over.
efi::Status ShowLinkListRow(UiObject* object, LinkRow& row);

}  // namespace textui
