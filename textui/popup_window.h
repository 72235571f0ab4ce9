// The centred box on which every text-mode popup is built: a frame, a title on the top border and, in
// framed mode, a title band above and a legend band below.
#pragma once
#include "textui/ui_object.h"

namespace textui {

enum class FramedMode : uint16_t { Simple = 0, Bands = 1 };

struct PopupWindow {
  UiControl control;
  efi::Char16* title;  // owned
  uint8_t frame;
  FramedMode framed_mode;
  efi::Char16* legend;  // owned
};

const ControlMethodTable& PopupWindowTable();

// A popup class's table: the slots it fills in `own`, and the popup window's wherever it leaves one empty.
ControlMethodTable MakePopupTable(ControlMethodTable own);
// The focus slot of a popup that takes the focus: it only marks it (the popup window's own refuses nothing
// and marks nothing).
efi::Status MarkPopupFocus(UiObject* object, uint8_t focused);

// The popup's on-screen rectangle as Draw places it (centred).
void PlacePopup(PopupWindow* popup);
// Replaces the owned title with a copy (null: none).
efi::Status SetPopupTitle(PopupWindow* popup, const efi::Char16* title);

// The default text-entry colours (colour-set entries 14 and 15 through hook 21): white on blue.
void TextEntryColors(uint8_t* foreground, uint8_t* background);

}  // namespace textui
