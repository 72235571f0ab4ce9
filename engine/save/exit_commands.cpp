#include "engine/save/exit_commands.h"

#include "engine/browser/page_tree.h"
#include "engine/context.h"

namespace engine {
namespace {

constexpr uint64_t kOwnPackageValue = ~uint64_t(0);

constexpr MessageRecord Row(uint16_t title, uint16_t text) {
  return {0, 0, title, 0, kOwnPackageValue, text, {}};
}

// The rows name the front end's dialogs, which the driver wires; an unwired one does nothing.
template <void (*SaveServices::*Member)()>
void Forward() {
  if (void (*run)() = SaveHooks().*Member) run();
}

}  // namespace

using namespace StringId;
const MessageRecord ExitCommandMessages[kExitCommandCount] = {
    Row(kLoadPreviousValues, kLoadPreviousValuesQuestion),
    Row(kLoadFailSafeDefaults, kLoadFailSafeDefaultsQuestion),
    Row(kLoadOptimizedDefaults, kLoadOptimizedDefaultsQuestion),
    Row(kSaveSetupValues, kSaveConfigurationQuestion),
    Row(kSaveAndExit, kSaveAndExitQuestion),
    Row(kExitWithoutSaving, kExitWithoutSavingQuestion),
    Row(kSaveAndReset, kSaveAndResetQuestion),
    Row(kResetWithoutSaving, kResetWithoutSavingQuestion),
    Row(kGeneralHelp, kGeneralHelpText),
    Row(kSaveUserDefaults, kSaveConfigurationQuestion),
    Row(kRestoreUserDefaults, kRestoreUserDefaultsQuestion),
    Row(kErrorTitle, kSubmitErrorText),
    Row(kWarningTitle, kWarningText),
    Row(kWarningTitle, kWarningText143),
    Row(kWarningTitle, kSecureBootNotice),
    Row(kErrorTitle, kInvalidInputRange),
    Row(kWarningTitle, kWarningText117),
};

const MessageRecord& ExitCommandRow(ExitCommand command) { return ExitCommandMessages[size_t(command)]; }

const SpecialActionRow SpecialActionTable[] = {
    {action_id::kFlashUtility, Forward<&SaveServices::run_flash_utility>},
    {action_id::kSaveAndExit, Forward<&SaveServices::confirm_save_and_exit>},
    {action_id::kExitWithoutSaving, Forward<&SaveServices::confirm_exit_without_saving>},
    {action_id::kSaveAndResetDialog, Forward<&SaveServices::show_save_and_reset_dialog>},
    {action_id::kResetWithoutSaving, Forward<&SaveServices::confirm_reset_without_saving>},
    {action_id::kSaveChanges, Forward<&SaveServices::confirm_save_changes>},
    {action_id::kLoadPrevious, Forward<&SaveServices::confirm_load_previous>},
    {action_id::kLoadDefaults, Forward<&SaveServices::confirm_load_defaults>},
    {action_id::kSaveUserDefaults, Forward<&SaveServices::confirm_save_user_defaults>},
    {action_id::kRestoreUserDefaults, Forward<&SaveServices::confirm_restore_user_defaults>},
    {action_id::kEnd, nullptr},
};

bool RunSpecialAction(uint8_t id) {
  for (const SpecialActionRow* row = SpecialActionTable; row->id != action_id::kEnd; row++) {
    if (row->id != id) continue;
    row->run();
    return true;
  }
  return false;
}

void BindSaveServices(const SaveServices& services) { Ctx().save.services = services; }
const SaveServices& SaveHooks() { return Ctx().save.services; }
uint8_t& ResetRequiredFlag() { return Ctx().save.reset_required; }
uint8_t& ChangesSavedFlag() { return Ctx().save.changes_saved; }

efi::Status HandleActionRequest(uint64_t request) {
  const SaveServices& hooks = SaveHooks();
  using namespace browser_action_request;
  uint32_t page = 0;
  bool has_page = hooks.current_page && hooks.current_page(&page);
  switch (request) {
    case kReset:
      Forward<&SaveServices::confirm_reset_without_saving>();
      break;
    case kSubmit:
      Forward<&SaveServices::confirm_save_and_exit>();
      break;
    case kExit:
      Forward<&SaveServices::confirm_exit_without_saving>();
      break;
    case kFormSubmitExit:
    case kFormApply:
      if (has_page) efi::Ignore(SubmitPageTree(page));
      if (request == kFormSubmitExit && hooks.leave_current_form) efi::Ignore(hooks.leave_current_form());
      break;
    case kFormDiscardExit:
    case kFormDiscard:
      Ctx().save.discard_during_callback = 1;
      if (has_page) efi::Ignore(DiscardPageTree(page));
      if (request == kFormDiscardExit && hooks.leave_current_form) efi::Ignore(hooks.leave_current_form());
      break;
    default:
      break;
  }
  ClearVisitedPages();
  return EFI_SUCCESS;
}

}  // namespace engine
