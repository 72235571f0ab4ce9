// One text as wrapped, justified lines in a rectangle: the body of every message box. In the item-help
// pane the text scrolls with "k" and "m".
#pragma once
#include "textui/text_screen.h"
#include "textui/ui_object.h"

namespace textui {

inline constexpr uint32_t kItemHelpPane = 2;

struct ParagraphControl {
  UiControl control;
  Justify justification;
  uint16_t lines_shown;
  efi::Char16* blank_line;  // owned, width blanks
  uint16_t first_line;
  uint8_t refresh_countdown;
  efi::Char16* text;  // owned
};

// A SUBTITLE-shaped record that names the paragraph's text.
struct SubtitleRecord {
  uint8_t opcode;
  uint8_t length;
  uint16_t prompt;
  uint16_t help;
  uint8_t flags;
};
inline constexpr uint8_t kSubtitleOpcode = 0x02, kSubtitleLength = 7;

const ControlMethodTable& ParagraphTable();
inline constexpr size_t kSetJustifySlot = 0, kSetTextSlot = 1;
efi::Status ParagraphSetJustify(ParagraphControl* paragraph, uint8_t justification);
efi::Status ParagraphSetText(ParagraphControl* paragraph, const efi::Char16* text);
// The number of lines the text takes at the paragraph's width.
uint16_t ParagraphLineCount(const ParagraphControl* paragraph, uint16_t width);

}  // namespace textui
