#include "frontend/boot_menu.h"

#include <optional>
#include <vector>

#include "boot/context.h"
#include "boot/launch/launch.h"
#include "boot/options/boot_list.h"
#include "engine/core/debug_print.h"
#include "engine/core/hooks.h"
#include "engine/hii/strings.h"
#include "frontend/blank_page.h"
#include "frontend/saved_screen.h"
#include "frontend/screens/modal_dialog.h"
#include "frontend/session.h"
#include "platform/system.h"

namespace frontend {
namespace {

inline constexpr uint16_t kTitle = 78, kKeyHelp = 82, kEnterSetup = 83;
// A list item that the list shows but cannot be chosen.
inline constexpr uint16_t kNotChoosable = 1;

using textui::ListItem;

SelectFromList select_from_list = nullptr;

efi::Status RunList(uint16_t title, std::vector<ListItem>& items, uint16_t* chosen) {
  if (!select_from_list) return EFI_UNSUPPORTED;
  return select_from_list(nullptr, title, kKeyHelp, items.data(), uint16_t(items.size()), chosen);
}

inline constexpr efi::Guid kShellFile = efi::MakeGuid("C57AD6B7-0515-40A8-9D21-551652854E37");
inline constexpr char16_t kShellFileName[] = u"shell.efi";

// One list line per boot item in boot order; `extra` further lines after them.
std::vector<ListItem> BootItemLines(size_t extra) {
  const boot::BootNowList& list = boot::BootNow();
  std::vector<ListItem> items(list.count + extra, ListItem{});
  for (size_t i = 0; i < list.count; i++) {
    const efi::Char16* name = boot::GetBootListItemName(i, boot::ItemOrder::BootOrder);
    if (boot::IsBootListItemDisabled(i, boot::ItemOrder::BootOrder, false) || !name || !*name) {
      items[i].string_id = kNotChoosable;
      continue;
    }
    items[i].string_id = engine::NewTokenAllLanguages(engine::kOwnPackage, name);
    if (!items[i].string_id) items[i].string_id = kNotChoosable;
  }
  return items;
}

// The session's black page stands behind the list while it is shown: the screen as the power-on flow left it
// is not seen through the list's dimmed backdrop. Dialogs shown without a session get a black page of their
// own.
class CBlankBehind {
 public:
  CBlankBehind() : page_(SessionBlankPage()) {
    if (DialogContext context = CurrentDialogContext(); !page_ && context.gui) {
      host_.emplace(DialogTreeHost(context));
      page_ = &own_.emplace(*host_);
    }
    if (page_) page_->Show();
  }
  ~CBlankBehind() {
    if (page_) page_->Hide();
  }
  CBlankBehind(const CBlankBehind&) = delete;
  CBlankBehind& operator=(const CBlankBehind&) = delete;

 private:
  CBlankPage* page_;
  std::optional<TreeHost> host_;
  std::optional<CBlankPage> own_;
};

}  // namespace

void BindSelectFromList(SelectFromList list) { select_from_list = list; }

void LaunchShell() {
  CSavedScreen screen;
  CPointerPause pause;
  if (efi::IsError(boot::LaunchFvFileByGuid(kShellFile)))
    efi::Ignore(boot::LaunchFileFromFileSystems(kShellFileName));
}

efi::Status BuildBootMenuList() {
  std::vector<ListItem> items = BootItemLines(1);
  size_t count = items.size() - 1;
  items[count].string_id = kEnterSetup;
  boot::BootContext& flow = boot::BootCtx();
  flow.boot_menu_selection = 0;
  engine::DebugLog("Setup: boot menu with %d lines\n", int(count + 1));
  uint16_t chosen = 0;
  efi::Status status;
  {
    CBlankBehind blank;
    status = RunList(kTitle, items, &chosen);
  }
  if (efi::IsError(status) || chosen > count) {
    // Esc (or a list that could not be shown) boots as the boot order says.
    flow.boot_menu_selection = 0;
    return efi::IsError(status) ? status : EFI_NOT_FOUND;
  }
  if (items[chosen].string_id == kEnterSetup)
    flow.enter_setup_request = 1;
  else
    flow.boot_menu_selection = chosen;
  return EFI_SUCCESS;
}

void RunPostBootMenu() {
  CSavedScreen screen;
  efi::Ignore(boot::PrepareBootMenuList());
  efi::Ignore(BuildBootMenuList());
  CPointerPause pause;
  engine::RunHook(engine::HookId::BootPopup);
}

}  // namespace frontend
