// The confirm dialog: a title, a message and two buttons over the dimmed screen. Every message box and every
// question of the exit actions is this dialog; its buttons carry an action code that says what was asked.
#pragma once
#include <cstdint>

#include "frontend/screens/dialogs.h"

namespace frontend {

struct GuiItemRecord;

// What a confirm dialog was opened for, carried by both its buttons: the code of an exit action
// (ExitAction, exit_actions.h) or one of these.
namespace confirm_action {
inline constexpr uint32_t kClearPassword = 18, kRetryPassword = 19, kGeneralHelp = 20, kNoValidFile = 21,
                          kMessageBox = 22;
}  // namespace confirm_action

// The buttons' handlers: Ok or Yes answers the dialog with kBoxConfirmed, Cancel or No with kBoxDeclined.
void ConfirmActionYes(GuiItemRecord& record, const void* data);
void ConfirmActionNo(GuiItemRecord& record, const void* data);

// Shows a confirm dialog of its own with `pair` and `action` in its buttons and waits for the answer:
// kBoxConfirmed for Ok or Yes, kBoxDeclined for Cancel, No, Esc or a session that has no screen.
uint8_t AskConfirmDialog(ConfirmMessagePair pair, uint32_t action, uint8_t type = kBoxOkCancel);

// The session's confirm dialog, built once when the front end starts (a later show builds it when it is
// not there) and released with the session's popups.
void BuildConfirmDialog();
void ReleaseConfirmDialog();
// Fills the session's confirm dialog with `pair` and `action` and shows it over the page with nothing
// focused, and returns at once: Ok carries out the action (CarryOutConfirmedAction), Cancel and Esc take the
// dialog down and nothing else. Shown again while up, it takes the new question.
void ShowConfirmDialog(ConfirmMessagePair pair, uint32_t action);
// What Ok on the session's confirm dialog does for each action code (exit_actions.cpp).
void CarryOutConfirmedAction(uint32_t action);

}  // namespace frontend
