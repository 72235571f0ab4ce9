#include "frontend/screens/exit_actions.h"

#include <vector>

#include "engine/core/debug_print.h"
#include "engine/core/format.h"
#include "engine/core/pool.h"
#include "engine/save/exit_commands.h"
#include "engine/vars/cache.h"
#include "frontend/board/dram_timing.h"
#include "frontend/board/pim_model.h"
#include "frontend/launch.h"
#include "frontend/screens/confirm_dialog.h"
#include "frontend/screens/dialogs.h"
#include "frontend/screens/exit_steps.h"
#include "frontend/screens/modal_dialog.h"
#include "platform/system.h"
#include "platform/uefi/system_table.h"
#include "resources/string_ids.h"

namespace frontend {
namespace {

namespace sid = engine::StringId;
inline constexpr uint16_t kHelpTitle = 177, kHelpText = 178, kSaveFailed = uint16_t(::StringId::SaveFailed);

void (*values_reloaded)() = nullptr;
void (*leave_advanced_mode)() = nullptr;

void ValuesReloaded() {
  // A boot order dragged in the one-page view was made against the values that are now gone.
  board::PimBootOrder().Drop();
  if (values_reloaded) values_reloaded();
  // The overclocking mode is judged against the register settings the reloaded values hold.
  board::SaveOcmrShadows();
}

void EndSession() {
  // A change that needs a reset keeps its reset whatever way the session ends.
  if (engine::ResetRequiredFlag()) SetResetRequired();
  DialogContext context = CurrentDialogContext();
  if (context.gui) context.gui->application().Quit();
}

// The user is told when storing or taking back the user defaults did not happen.
bool UserDefaultsDone(efi::Status status, ::StringId failure) {
  if (!efi::IsError(status)) return true;
  engine::DebugLog("Setup: user defaults not done: %r\n", status);
  GuiMessageBox({sid::kErrorTitle, uint16_t(failure)}, kBoxOk);
  return false;
}

// The confirm dialog carries the action in its buttons; Ok carries it out (CarryOutConfirmedAction).
void Ask(ConfirmMessagePair pair, ExitAction action) { ShowConfirmDialog(pair, uint32_t(action)); }

bool IsExitAction(uint32_t action) {
  if (action > UINT8_MAX) return false;
  switch (ExitAction(action)) {
    case ExitAction::SaveAndExit:
    case ExitAction::ExitWithoutSaving:
    case ExitAction::SaveChanges:
    case ExitAction::LoadPrevious:
    case ExitAction::LoadDefaults:
    case ExitAction::SaveUserDefaults:
    case ExitAction::RestoreUserDefaults:
    case ExitAction::SaveAndReset:
    case ExitAction::ResetWithoutSaving:
    case ExitAction::LeaveAdvancedMode:
      return true;
  }
  return false;
}

}  // namespace

bool SaveSettings() {
  engine::SaveOutcome outcome = engine::SaveAllChanges();
  if (outcome.status == EFI_SUCCESS) {
    board::SaveOcmrShadows();
    return true;
  }
  // A no-submit condition has shown its own message; a failed write has not.
  engine::DebugLog("Setup: save not completed: %r, %d values unstored\n", outcome.status,
                   int(outcome.failed));
  if (!outcome.Saved()) return false;
  // The box says what storage holds now: nothing new, or all but the variables it names.
  if (!outcome.stored) {
    GuiMessageBox({sid::kErrorTitle, kSaveFailed}, kBoxOk);
    return false;
  }
  std::u16string format = OwnText(uint16_t(::StringId::SavePartlyFailed));
  engine::PoolPtr<efi::Char16> text(
      engine::FormatWideAlloc(reinterpret_cast<const efi::Char16*>(format.c_str()), outcome.unstored));
  if (text)
    efi::Ignore(GuiMessageBoxIdText(sid::kErrorTitle, reinterpret_cast<const char16_t*>(text.get()), kBoxOk,
                                    nullptr));
  return false;
}

void SetValuesReloadedHandler(void (*handler)()) { values_reloaded = handler; }
void SetLeaveAdvancedModeHandler(void (*handler)()) { leave_advanced_mode = handler; }
bool LeavesToFrontPage() { return leave_advanced_mode != nullptr; }

void DiscardChanges() {
  uint8_t& reset = engine::ResetRequiredFlag();
  uint8_t& saved = engine::ChangesSavedFlag();
  if (!saved) reset = 0;
  efi::Ignore(engine::LoadPreviousValues(false));
  saved = 0;
  ValuesReloaded();
}

bool RunExitAction(ExitAction action) {
  board::CheckOcmrConsistency();
  switch (action) {
    case ExitAction::SaveAndExit:
      if (!SaveSettings()) return false;
      EndSession();
      return true;
    case ExitAction::ExitWithoutSaving:
      DiscardChanges();
      EndSession();
      return true;
    case ExitAction::SaveChanges:
      if (!SaveSettings()) return false;
      engine::ChangesSavedFlag() = 1;
      return true;
    case ExitAction::LoadPrevious:
      efi::Ignore(engine::LoadPreviousValues(false));
      ValuesReloaded();
      return true;
    case ExitAction::LoadDefaults: {
      engine::RunDefaultsCommand(engine::VariableCaches().std_defaults, nullptr);
      ValuesReloaded();
      return true;
    }
    case ExitAction::SaveUserDefaults:
      return UserDefaultsDone(engine::SaveUserDefaults(), ::StringId::UserDefaultsNotSaved);
    case ExitAction::RestoreUserDefaults:
      // Nothing was taken when the restore fails (none stored, or a damaged record): the page stays as is.
      if (!UserDefaultsDone(engine::RestoreUserDefaults(), ::StringId::UserDefaultsNotRestored)) return false;
      ValuesReloaded();
      return true;
    case ExitAction::SaveAndReset:
      return SaveAndResetNow();
    case ExitAction::ResetWithoutSaving:
      engine::ResetRequiredFlag() = 1;
      engine::ChangesSavedFlag() = 0;
      EndSession();
      return true;
    case ExitAction::LeaveAdvancedMode:
      DiscardChanges();
      if (!leave_advanced_mode) EndSession();
      if (leave_advanced_mode) leave_advanced_mode();
      return true;
  }
  return false;
}

bool SaveAndResetNow() { return SaveAndReset(ChangeLog{}); }

bool SaveAndReset(const ChangeLog& log) {
  if (!SaveSettings()) return false;
  // Only a save that happened is recorded.
  if (!log.pending.empty()) {
    efi::Status written = WriteLog(log.pending);
    if (efi::IsError(written)) engine::DebugLog("Setup: the change log was not stored: %r\n", written);
  }
  RunSaveAndResetSteps();
  engine::ResetRequiredFlag() = 1;
  EndSession();
  return true;
}

void ConfirmSaveAndExit() { Ask({sid::kSaveAndExit, sid::kSaveAndExitQuestion}, ExitAction::SaveAndExit); }
void ConfirmExitWithoutSaving() {
  Ask({sid::kExitWithoutSaving, sid::kExitWithoutSavingQuestion}, ExitAction::ExitWithoutSaving);
}
void ConfirmLeaveAdvancedMode() {
  Ask({sid::kExitWithoutSaving, sid::kExitWithoutSavingQuestion}, ExitAction::LeaveAdvancedMode);
}
void ConfirmSaveChanges() {
  Ask({sid::kSaveSetupValues, sid::kSaveConfigurationQuestion}, ExitAction::SaveChanges);
}
void ConfirmLoadPrevious() {
  Ask({sid::kLoadPreviousValues, sid::kLoadPreviousValuesQuestion}, ExitAction::LoadPrevious);
}
void ConfirmLoadDefaults() {
  Ask({sid::kLoadOptimizedDefaults, sid::kLoadOptimizedDefaultsQuestion}, ExitAction::LoadDefaults);
}
void ConfirmSaveUserDefaults() {
  Ask({sid::kSaveUserDefaults, sid::kSaveConfigurationQuestion}, ExitAction::SaveUserDefaults);
}
void ConfirmRestoreUserDefaults() {
  Ask({sid::kRestoreUserDefaults, sid::kRestoreUserDefaultsQuestion}, ExitAction::RestoreUserDefaults);
}
void ConfirmResetWithoutSaving() {
  Ask({sid::kResetWithoutSaving, sid::kResetWithoutSavingQuestion}, ExitAction::ResetWithoutSaving);
}
void ConfirmSaveAndReset() {
  Ask({sid::kSaveAndReset, sid::kSaveAndResetQuestion}, ExitAction::SaveAndReset);
}
void ShowGeneralHelp() { ShowConfirmDialog({kHelpTitle, kHelpText}, confirm_action::kGeneralHelp); }

void CarryOutConfirmedAction(uint32_t action) {
  // The other codes (the key legend, a note) only asked to be read: the page is back and nothing runs.
  if (!IsExitAction(action)) return;
  bool done = RunExitAction(ExitAction(action));
  engine::DebugLog("Setup: exit action %d done: %d\n", int(action), int(done));
}

// The hot keys run the exit commands of the same ids that setup core controls name: the driver wires them
// to this file's dialogs.
void SaveAndResetHotKey(MainPage page) {
  // What the one-page view holds goes into the values first, so that the list of changes and the save both
  // see it.
  if (board::SavePimBootOrder()) engine::DebugLog("Setup: boot priority taken into BootOrder\n");
  if (page != MainPage::Other) (void)engine::RunSpecialAction(engine::action_id::kSaveAndResetDialog);
}
void LoadPreviousHotKey(MainPage page) {
  if (page == MainPage::AdvancedFrame) (void)engine::RunSpecialAction(engine::action_id::kLoadPrevious);
}
void LoadDefaultsHotKey(MainPage page) {
  if (page != MainPage::Other) (void)engine::RunSpecialAction(engine::action_id::kLoadDefaults);
}
void GeneralHelpHotKey(MainPage page) {
  if (page == MainPage::AdvancedFrame) ShowGeneralHelp();
}

}  // namespace frontend
