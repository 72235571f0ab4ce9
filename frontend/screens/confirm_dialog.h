// The confirm dialog: a title, a message and two buttons over the dimmed screen. Every message box and every
// question of the exit actions is this dialog; its buttons carry an action code that says what was asked.
#pragma once
#include <cstdint>

#include "frontend/screens/dialogs.h"

namespace frontend {

struct GuiItemRecord;

// What a confirm dialog was opened for, carried by both its buttons.
enum class ConfirmActionCode : uint32_t {
  SaveAndExit = 1,
  ExitWithoutSaving = 2,
  SaveChanges = 3,
  LoadPrevious = 4,
  LoadDefaults = 5,
  SaveUserDefaults = 6,
  RestoreUserDefaults = 7,
  SaveAndReset = 9,
  ResetWithoutSaving = 10,
  ClearPassword = 18,
  RetryPassword = 19,
  GeneralHelp = 20,
  NoValidFile = 21,
  MessageBox = 22,
};

// The buttons' handlers: Ok or Yes answers the dialog with kBoxConfirmed, Cancel or No with kBoxDeclined.
void ConfirmActionYes(GuiItemRecord& record, const void* data);
void ConfirmActionNo(GuiItemRecord& record, const void* data);

// Shows the confirm dialog with `pair` and `action` in its buttons and waits for the answer: kBoxConfirmed
// for Ok or Yes, kBoxDeclined for Cancel, No, Esc or a session that has no screen.
uint8_t AskConfirmDialog(ConfirmMessagePair pair, ConfirmActionCode action, uint8_t type = kBoxOkCancel);

}  // namespace frontend
