#include "frontend/special_items.h"

#include "boot/options/boot_list.h"
#include "engine/core/debug_print.h"
#include "engine/forms/forms.h"
#include "engine/save/exit_commands.h"
#include "frontend/boot_menu.h"
#include "frontend/launch.h"
#include "frontend/saved_screen.h"

namespace frontend {
namespace {

using engine::forms::special_function::kBoardAction;
using engine::forms::special_function::kBootListItem;
using engine::forms::special_function::kFormsetList;

}  // namespace

bool IsFormsetListTemplate(const engine::SetupControlRecord& question) {
  const engine::SpecialControlRecord* special = nullptr;
  return GetSpecialControlIndex(question, &special) == kListTemplate && special &&
         (special->flags & engine::special_flag::kRunFunction) && special->function_code == kFormsetList;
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
