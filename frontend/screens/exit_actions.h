// Everything that saves, discards, loads defaults or leaves setup: each entry asks its question in the
// session's confirm dialog and returns; the dialog's Ok carries out the action. A save that is stopped or
// fails says so and leaves the session as it was: nothing is recorded, nothing ends, nothing resets.
#pragma once
#include <cstdint>
#include <span>

#include "frontend/hot_keys.h"
#include "platform/uefi/base.h"

namespace frontend {

enum class ExitAction : uint8_t {
  SaveAndExit = 1,
  ExitWithoutSaving = 2,
  SaveChanges = 3,
  LoadPrevious = 4,
  LoadDefaults = 5,
  SaveUserDefaults = 6,
  RestoreUserDefaults = 7,
  SaveAndReset = 9,
  ResetWithoutSaving = 10,
  LeaveAdvancedMode = 16,
};

// The confirmations of the special actions and hot keys (F2 load previous, F5 defaults).
void ConfirmSaveAndExit();
void ConfirmExitWithoutSaving();
void ConfirmSaveChanges();
void ConfirmLoadPrevious();
void ConfirmLoadDefaults();
void ConfirmSaveUserDefaults();
void ConfirmRestoreUserDefaults();
void ConfirmResetWithoutSaving();
// A program asked to start while a change waits for a reset: "Save configuration and reset?"; Ok saves and
// resets (the change list is not shown).
void ConfirmSaveAndReset();
// Esc on the Advanced mode: "Quit without saving?"; Ok drops the changes and goes to the front page.
void ConfirmLeaveAdvancedMode();
// F1: the key legend in a box with one Ok button.
void ShowGeneralHelp();

// Carries out an action without asking. False when a save was stopped or failed (the user was told).
bool RunExitAction(ExitAction action);

// Drops every change since the last save (the reset that saved changes need stays due).
void DiscardChanges();

// Told after values were loaded again (previous values, defaults, user defaults, a discard), so that the
// page on screen shows them; none by default.
void SetValuesReloadedHandler(void (*handler)());
// Shows the front page once the Advanced mode is left (the driver binds it); without one, Esc on the
// Advanced mode asks to leave setup without saving.
void SetLeaveAdvancedModeHandler(void (*handler)());
bool LeavesToFrontPage();
// Steps that belong to a Save & reset of the board's features (favourites, tile order), run after the
// settings were saved and before the reset. At most kMostSaveSteps.
inline constexpr int kMostSaveSteps = 4;
void AddSaveAndResetStep(void (*step)());

// F10: the one-page view's held boot order goes into the values, whatever page is shown; then the Save &
// reset dialog on the frame and the one-page view, nothing elsewhere.
void SaveAndResetHotKey(MainPage page);
// F2: load previous values, on the frame only.
void LoadPreviousHotKey(MainPage page);
// F5: load the optimized defaults, on the frame and the one-page view.
void LoadDefaultsHotKey(MainPage page);
// F1: the key legend, on the frame only.
void GeneralHelpHotKey(MainPage page);

// F10 and special action 9: the list of the changes, and Ok saves, records them and resets.
void ShowSaveAndResetDialog();
// The frame's "Last modified" button: what the last Save & reset recorded.
void ShowLastModifiedDialog();

}  // namespace frontend
