#include "frontend/special_items.h"

#include "boot/launch/special_control.h"
#include "boot/options/boot_list.h"
#include "engine/core/debug_print.h"
#include "engine/forms/forms.h"
#include "engine/save/exit_commands.h"
#include "frontend/boot_menu.h"
#include "frontend/launch.h"
#include "frontend/saved_screen.h"
#include "frontend/screens/dialogs.h"
#include "frontend/screens/exit_actions.h"

namespace frontend {
namespace {

using engine::forms::special_function::kBoardAction;
using engine::forms::special_function::kBootListItem;
using engine::forms::special_function::kFormsetList;

// Nothing starts while a change waits for a reset (the "Save & reset" question comes instead), nor while
// the boot flow keeps the machine in setup.
bool MayStartImage() {
  if (ResetRequired()) {
    ConfirmSaveAndReset();
    return false;
  }
  return !boot::BootingBlocked();
}

// Each program tried has the pointer switched off before it starts.
void SwitchPointerOff(void* pause) { static_cast<CPointerPause*>(pause)->SwitchOff(); }

}  // namespace

bool IsFormsetListTemplate(const engine::SetupControlRecord& question) {
  const engine::SpecialControlRecord* special = nullptr;
  return GetSpecialControlIndex(question, &special) == kListTemplate && special &&
         (special->flags & engine::special_flag::kRunFunction) && special->function_code == kFormsetList;
}

bool ActivateSpecialItem(const engine::SetupControlRecord& question) {
  const engine::SpecialControlRecord* special = nullptr;
  uint16_t index = GetSpecialControlIndex(question, &special);
  // A list question stands for all its elements; its rows carry out what each element does.
  if (index == kNotSpecial || index == kListTemplate || !special) return false;
  return ActivateSpecialElement(question, *special, index);
}

bool ActivateSpecialElement(const engine::SetupControlRecord& question,
                            const engine::SpecialControlRecord& special, uint16_t index) {
  if (special.flags & engine::special_flag::kRunFunction) {
    switch (special.function_code) {
      case kBootListItem:
        if (!MayStartImage()) return true;
        {
          CSavedScreen screen;
          CPointerPause pause;
          // The index counts in the boot order, as the item's name does.
          efi::Ignore(boot::LaunchBootListItem(index, boot::ItemOrder::BootOrder));
        }
        return true;
      case kBoardAction:
        if (!engine::RunSpecialAction(uint8_t(index)))
          engine::DebugLog("Setup: no board action %d\n", int(index));
        return true;
      default:
        return boot::RunPreparingFunction(question, special, index);
    }
  }
  if (!(special.flags & (engine::special_flag::kBootFirmwareFile | engine::special_flag::kBootFilePath)))
    return false;
  if (!MayStartImage()) return true;
  bool started = false;
  {
    CSavedScreen screen;
    CPointerPause pause(PointerOff::Release, PauseStart::AtFirstSwitch);
    if (special.flags & engine::special_flag::kBootFirmwareFile) pause.SwitchOff();
    started = boot::LaunchSpecialFile(special, {&SwitchPointerOff, &pause});
  }
  if (started) return true;
  engine::DebugLog("Setup: no file of special item %d started\n", int(question.question_id));
  (void)GuiMessageBox({engine::StringId::kWarningTitle, engine::StringId::kSecureBootNotice}, kBoxOk);
  return true;
}

}  // namespace frontend
