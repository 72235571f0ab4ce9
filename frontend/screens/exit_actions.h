// Everything that saves, discards, loads defaults or leaves setup: each entry asks its question in a message
// box and carries out its action on Ok. A save that is stopped or fails says so and leaves the session as it
// was: nothing is recorded, nothing ends, nothing resets.
#pragma once
#include <cstdint>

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
// F1: the key legend in a box with one Ok button.
void ShowGeneralHelp();

// Carries out an action without asking. False when a save was stopped or failed (the user was told).
bool RunExitAction(ExitAction action);
// Drops every change since the last save (the reset that saved changes need stays due).
void DiscardChanges();

// Told after values were loaded again (previous values, defaults, user defaults, a discard), so that the
// page on screen shows them; none by default.
void SetValuesReloadedHandler(void (*handler)());
// Steps that belong to a Save & reset of the board's features (favourites, tile order), run after the
// settings were saved and before the reset. At most kMostSaveSteps.
inline constexpr int kMostSaveSteps = 4;
void AddSaveAndResetStep(void (*step)());

// F10 and special action 9: the list of the changes, and Ok saves, records them and resets.
void ShowSaveAndResetDialog();
// The frame's "Last modified" button: what the last Save & reset recorded.
void ShowLastModifiedDialog();

}  // namespace frontend
