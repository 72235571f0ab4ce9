// A popup that shows one text as wrapped lines above a button row or a progress bar, and the modal loop that
// waits for the user's choice.
#pragma once
#include "textui/paragraph.h"
#include "textui/popup_window.h"
#include "textui/text_screen.h"

namespace textui {

// Low nibble: the button set; high nibble: the text's justification (0 centre, 1 left, 2 right).
enum MessageDialogType : uint8_t {
  kMessageNoButtons = 0,
  kMessageOk = 1,
  kMessageOkCancel = 2,
  kMessageYesNo = 3,
  kMessageCustomButtons = 4,
  kMessageProgress = 5,
};
inline constexpr uint8_t kMessageButtonMask = 0x0F;
inline constexpr int kMessageJustifyShift = 4;
inline constexpr uint16_t kMaxCustomButtons = 4;
inline constexpr uint64_t kMaxProgress = 100;
inline constexpr uint8_t kNoChoice = 255;
// Choices: 0 the first button (Ok, Yes), 1 the second (Cancel, No) and Esc.
inline constexpr uint8_t kChoiceFirst = 0, kChoiceSecond = 1;

// The record a message box is initialized from: title and text as string ids of a package. Title 0 means
// none, 0xFFFF a title of one blank.
struct MessageRecord {
  uint8_t kind;
  uint8_t length;
  uint16_t title;
  uint32_t reserved;
  uint64_t package;  // all ones: the program's own strings
  uint16_t text;
};
static_assert(sizeof(MessageRecord) == 24);

struct MessageDialog {
  PopupWindow popup;
  TextScreenBuffer* saved_screen;
  ParagraphControl* paragraph;
  uint8_t type;
  uint8_t selected;
  uint8_t label_widths[2];
  efi::Char16* legend_text;  // owned
  uint32_t style;
  uint16_t* button_ids;  // owned
  uint16_t button_count;
  uint64_t progress;
  efi::Char16* text;  // owned: the message when given as text
  bool texts_given;
  SubtitleRecord subtitle;  // names the paragraph's text
  // An Ok box that closes by itself: the whole seconds still to run (shown beside Ok) and the tenths
  // counted towards the next one; 0 waits for a key.
  uint32_t seconds_left;
  uint32_t tenths;
};

const ControlMethodTable& MessageDialogTable();
efi::Status MessageDialogSetType(MessageDialog* dialog, uint8_t type);
// Texts in place of the record's string ids; call before Initialize. A null title means none.
efi::Status MessageDialogSetTexts(MessageDialog* dialog, const efi::Char16* title, const efi::Char16* text);
// Replaces the shown text of an initialized dialog (the progress box's message).
efi::Status MessageDialogReplaceText(MessageDialog* dialog, const efi::Char16* text);

// Colour style to attribute.
uint8_t StyleAttribute(uint32_t style);
inline constexpr uint16_t kMaxMessageWidth = 45;

// Runs a message box on the record and returns the choice, kNoChoice when it could not be shown. The box
// reads keys from a source of its own.
uint8_t RunMessageDialog(const MessageRecord* record, uint8_t type);
// The modal loop over an initialized dialog. One with seconds left ends when they have run out, answering
// kChoiceSecond as Esc does.
uint8_t WaitMessageDialog(MessageDialog* dialog, InputSource* source);
// A control record that points at `opcode`, valid, in the given package.
ControlRecord MakeDialogRecord(const void* opcode, uint64_t package = kOwnPackageHandle);
// The notify of a dialog whose choice goes to the byte at `context`.
void StoreDialogChoice(void* context, UiObject* object, void* cookie);

}  // namespace textui
