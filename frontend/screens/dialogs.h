// The front end's modal popups: the confirm dialog behind every message box, the selection list, the progress
// box and the edit box. While a setup session runs they also serve the post interface's message-box,
// select-from-list and progress operations. Each modal box runs its own loop with its own result and texts,
// so a box opened from inside another (F12 over a question) never ends or answers the outer one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/uefi/base.h"
#include "platform/uefi/hii.h"
#include "textui/list_popup.h"

namespace frontend {

// A title and a message of the program's own string package, as the exit commands name them.
struct ConfirmMessagePair {
  uint16_t title;
  uint16_t message;
};

// The buttons of a message box.
enum MessageBoxType : uint8_t {
  kBoxOkCancel = 0,  // any value that is not one of the two below
  kBoxOk = 1,
  kBoxYesNo = 3,
};
// The answer: Ok or Yes, else Cancel, No or a dismissal.
inline constexpr uint8_t kBoxConfirmed = 0;
inline constexpr uint8_t kBoxDeclined = 1;

// Shows the confirm dialog modally and returns kBoxConfirmed or kBoxDeclined.
uint8_t GuiMessageBox(ConfirmMessagePair pair, uint8_t type);
// The same with the title from the own package and the message as a text; both as texts; both as ids. `out`
// (may be null) receives the answer.
efi::Status GuiMessageBoxIdText(uint16_t title, const char16_t* message, uint8_t type, uint8_t* out);
efi::Status GuiMessageBoxIds(uint16_t title, uint16_t message, uint8_t type, uint8_t* out);
// An Ok box (title from the own package, message as a text) that also closes by itself `seconds` after it
// came up, its button showing the seconds left; 0 waits for the user as GuiMessageBoxIdText does.
efi::Status GuiMessageBoxTimed(uint16_t title, const char16_t* message, uint32_t seconds);
efi::Status GuiMessageBoxTexts(const char16_t* title, const char16_t* message, uint8_t type, uint8_t* out);

// The pick-one list: the strings of `package` (null: the own package; 0xFFFF: no text). Items of kind 2 or 3
// cannot be chosen and are not shown; an item with string id 1 is made kind 2 in the caller's array.
// EFI_SUCCESS with the chosen item's index in the caller's array (the first item with the same string id),
// EFI_UNSUPPORTED when it was closed without a choice, EFI_INVALID_PARAMETER without items or index.
efi::Status GuiSelectFromList(efi::HiiHandle package, uint16_t title, uint16_t subtitle,
                              textui::ListItem* items, uint16_t count, uint16_t* index);
// The same for a plain list of string ids, every one selectable but for id 1.
efi::Status GuiSelectFromList(efi::HiiHandle package, uint16_t title, uint16_t subtitle,
                              const uint16_t* items, uint16_t count, uint16_t* index);

// The same list over texts, opened on line `initial` (the first when it is past the lines): EFI_SUCCESS with
// the chosen line, EFI_UNSUPPORTED when it was closed without a choice or no session can show it,
// EFI_INVALID_PARAMETER without lines or index.
efi::Status GuiSelectFromTexts(const std::u16string& title, const std::u16string& subtitle,
                               const std::vector<std::u16string>& lines, uint16_t* index,
                               uint16_t initial = 0);

// When the selection list is the popup up, it ends with nothing chosen (a cancel that reached the item event
// handler from any of its items) and true; false otherwise.
bool CancelSelectionList();

// The progress box: state 1 opens, 2 updates (`box` must be given), 3 closes; each call draws and returns at
// once. Other states do nothing.
enum ProgressBoxState : uint8_t { kProgressOpen = 1, kProgressUpdate = 2, kProgressClose = 3 };
efi::Status GuiProgressBox(uint8_t state, const char16_t* title, const char16_t* message, uint64_t percent,
                           void** box);
// How the progress box draws each call: one whole pass of the loop (keys, pointer and timers are served too,
// as a driver's box expects), or painting only, for work that input must not interrupt.
enum class ProgressDrawing : uint8_t { OneLoopPass, PaintOnly };
// Sets how the box draws from now on; returns how it drew before.
ProgressDrawing SetProgressDrawing(ProgressDrawing drawing);
// The percentage line of an update: "Progress: 42%", at most "99%", and from 100 on a dot more per update
// (none after three).
std::u16string ProgressLine(uint64_t percent, uint8_t& dots);

// The edit box: on Ok or Enter `buffer` (max_length characters and a terminator) receives the typed text; on
// Cancel or Esc it is left as it was.
efi::Status ShowEditBoxDialog(efi::HiiHandle package, uint16_t title, uint16_t prompt, char16_t* buffer,
                              size_t max_length);

// The progress box's dialog, built once when the front end starts and kept for the session (a first open
// builds it when it is not there).
void BuildProgressDialog();

// Takes down a popup that a caller left open (a progress box never closed) before its session goes.
void ReleaseDialogs();

// True while a modal popup of the front end runs: the item event handler then serves no hot key but F12.
bool ModalDialogActive();
// While a selection list is the popup on top, a line chosen in its option list is its choice and ends it;
// false (the line is reported as usual) otherwise.
bool TakeSelectionListChoice(uint16_t line);

}  // namespace frontend
