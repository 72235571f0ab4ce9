#include "frontend/special_items.h"

#include "boot/options/boot_list.h"
#include "engine/core/debug_print.h"
#include "engine/forms/forms.h"
#include "engine/ifr/opcodes.h"
#include "engine/save/exit_commands.h"
#include "frontend/boot_menu.h"
#include "frontend/launch.h"
#include "frontend/saved_screen.h"
#include "platform/byte_reader.h"

namespace frontend {
namespace {

// The function codes of a special record that runs a function.
inline constexpr uint32_t kBootListItem = 1, kBoardAction = 2, kFormsetList = 14;
// The board-action index of an action that is sent at each refresh instead of waiting for the user.
inline constexpr uint16_t kPolledActionIndex = 11;

}  // namespace

bool IsFormsetListTemplate(const engine::SetupControlRecord& question) {
  const engine::SpecialControlRecord* special = nullptr;
  return GetSpecialControlIndex(question, &special) == kListTemplate && special &&
         (special->flags & engine::special_flag::kRunFunction) && special->function_code == kFormsetList;
}

bool IsPolledBoardAction(const engine::SetupControlRecord& question) {
  const engine::SpecialControlRecord* special = nullptr;
  return GetSpecialControlIndex(question, &special) == kPolledActionIndex && special &&
         (special->flags & engine::special_flag::kRunFunction) && special->function_code == kBoardAction;
}

bool ActivateSpecialItem(const engine::SetupControlRecord& question) {
  const engine::SpecialControlRecord* special = nullptr;
  uint16_t index = GetSpecialControlIndex(question, &special);
  if (index == kNotSpecial || !special || !(special->flags & engine::special_flag::kRunFunction))
    return false;
  switch (special->function_code) {
    case kBootListItem:
      // A change that waits for a reset is saved (or not) before anything boots.
      if (ResetRequired()) {
        (void)engine::RunSpecialAction(engine::action_id::kSaveAndResetDialog);
        return true;
      }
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
      return false;
  }
}

}  // namespace frontend
