// The services that the start-up needs of the boot flow: the post interface with its 18 operations, the
// BGRT-status interface, the console watches, the boot flow's state for the boot-flow table's callbacks,
// and the flow's own services; the flow's "run setup" is the graphical front end's session, or the text
// setup screen where that cannot run.
//
// Saving, the browser protocol and driver health reach the boot flow's option lists, the message boxes and
// the callback machinery through their service tables (driver/engine_wiring.cpp); the front end adds its
// own members: SendForm runs a graphical session, a driver's form-exit request reaches the page shown, the
// special actions and exit commands ask their questions in the front end's boxes.
#include "driver/wiring.h"

#include "boot/board/board_setup.h"
#include "boot/context.h"
#include "boot/image/logo.h"
#include "boot/launch/special_control.h"
#include "boot/options/legacy_order.h"
#include "boot/options/order_upkeep.h"
#include "boot/password/hdd_security.h"
#include "boot/password/password.h"
#include "boot/post/hot_keys.h"
#include "boot/post/post_interface.h"
#include "boot/post/power_on_screen.h"
#include "boot/post/screen.h"
#include "boot/post/text_frame.h"
#include "boot/services.h"
#include "driver/engine_wiring.h"
#include "driver/hook_table.h"
#include "driver/text_setup.h"
#include "engine/start/services.h"
#include "engine/vars/cache.h"
#include "frontend/board/board_volumes.h"
#include "frontend/boot_menu.h"
#include "frontend/hot_keys.h"
#include "frontend/launch.h"
#include "frontend/screens/dialogs.h"
#include "frontend/screens/exit_actions.h"
#include "frontend/screens/oc_profile_page.h"
#include "frontend/session.h"
#include "frontend/start.h"
#include "gui/controls/entry/edit_box_container.h"
#include "platform/uefi/function.h"
#include "textui/dialog_environment.h"
#include "textui/screen/screen_app.h"
#include "update/file_systems.h"
#include "update/screens/flash_utility_screen.h"

namespace driver {
namespace {

efi::Status MarkBgrtNotDisplayed() {
  boot::InvalidateBgrt();
  return EFI_SUCCESS;
}

struct BgrtStatusTable {
  efi::Function<efi::Status()> invalidate;
};
BgrtStatusTable bgrt_status{efi::kPublished<&MarkBgrtNotDisplayed>};

uint8_t AccessLevel() { return uint8_t(boot::BootCtx().access_level); }
uint8_t PasswordInstalledFlags() { return uint8_t(boot::GetPasswordInstalledFlags()); }
void RequestSetup() { boot::BootCtx().enter_setup_request = 1; }

bool OptionAttributes(boot::BootOptionEntry* entry, uint32_t* attributes) {
  if (!entry) return false;
  *attributes = entry->attributes;
  return true;
}
bool BootOptionAttributes(uint16_t number, uint32_t* attributes) {
  return OptionAttributes(boot::FindBootOption(number), attributes);
}
bool DriverOptionAttributes(uint16_t number, uint32_t* attributes) {
  return OptionAttributes(boot::FindDriverOption(number), attributes);
}

uint8_t PostStatusByte() { return uint8_t(boot::GetPostStatus()); }

void AddFrontEndSaveServices(engine::SaveServices& save) {
  // The setup core's own yes/no boxes (leaving without saving, saving from the text frame, a change that
  // waits for a reset before a boot) are asked on the text screen, the only one that reaches them.
  save.confirm = &textui::ConfirmExitRow;
  save.leave_current_form = &frontend::LeaveCurrentForm;
  save.current_page = &frontend::CurrentFormPage;
  save.confirm_save_and_exit = &frontend::ConfirmSaveAndExit;
  save.confirm_exit_without_saving = &frontend::ConfirmExitWithoutSaving;
  save.confirm_reset_without_saving = &frontend::ConfirmResetWithoutSaving;
  save.show_save_and_reset_dialog = &frontend::ShowSaveAndResetDialog;
  save.confirm_save_changes = &frontend::ConfirmSaveChanges;
  save.confirm_load_previous = &frontend::ConfirmLoadPrevious;
  save.confirm_load_defaults = &frontend::ConfirmLoadDefaults;
  save.confirm_save_user_defaults = &frontend::ConfirmSaveUserDefaults;
  save.confirm_restore_user_defaults = &frontend::ConfirmRestoreUserDefaults;
  save.run_flash_utility = &update::RunPimFlash;
}

// The screens that the front end's keys and menus reach beyond its own.
void WireFrontEndScreens() {
  frontend::HotKeyScreens screens;
  // F3, F6, F7 and F12 are the board's pages: each session's board screens fill those rows.
  screens.boot_menu = &frontend::BootMenuKey;
  frontend::BindHotKeyScreens(screens);
  frontend::BindSelectFromList(&frontend::GuiSelectFromList);
  // Esc on the Advanced mode, then Ok, goes to the front page, whose Exit tile leaves setup.
  frontend::SetLeaveAdvancedModeHandler(&frontend::LeaveToFrontPage);
  frontend::BindSessionStartScreen({&update::FlashUtilityAtSessionStart, &update::FlashUtilityReplacesSetup});
}

// The session shows the handles of the running SendForm call, which the engine keeps for its length.
efi::Status RunSendFormSession(const efi::HiiHandle*, size_t) { return frontend::RunGraphicalSetup(); }

void AddFrontEndBrowserServices(engine::BrowserServices& browser) {
  browser.run_session = &RunSendFormSession;
}

// The board features' drives: listed afresh at each request through the file layer.
update::FileSystemList board_volume_list;
efi::FileProtocol* OpenUsbRoot(size_t ordinal, char16_t* name, size_t name_chars) {
  if (efi::IsError(update::ScanFileSystems(board_volume_list)) || ordinal >= board_volume_list.usb_count)
    return nullptr;
  const char16_t* volume = board_volume_list.names[board_volume_list.usb_index[ordinal]];
  size_t n = 0;
  for (; volume[n] && n + 1 < name_chars; n++) name[n] = volume[n];
  if (name_chars) name[n] = 0;
  return update::OpenVolumeFile(board_volume_list, volume, update::kOpenRead | efi::file_mode::kWrite);
}

// What the board's modules reach of the edit box through the board setup interface: which key source an edit
// runs from (so that a callback tells "+" from "-"), and the edit box itself.
uint64_t BoardEditSourceFlags() { return gui::EditKeySourceFlags; }
uint64_t BoardEditBox(uint64_t package, uint64_t title, uint64_t prompt, uint64_t buffer,
                      uint64_t max_length) {
  return uint64_t(frontend::ShowEditBoxDialog(
      reinterpret_cast<efi::HiiHandle>(uintptr_t(package)), uint16_t(title), uint16_t(prompt),
      reinterpret_cast<char16_t*>(uintptr_t(buffer)), size_t(max_length)));
}

}  // namespace

void WireSubsystems() {
  engine::BindHookTable(HookTable());
  frontend::board::BindBoardVolumes({&OpenUsbRoot});
  boot::BoardSetupServices board;
  board.show_profile_screen = &frontend::ShowOcProfileScreen;
  board.edit_source_flags = &BoardEditSourceFlags;
  board.show_edit_box = &BoardEditBox;
  boot::BindBoardSetupServices(board);
  engine::StartupServices services;
  services.post_interface = boot::PostInterfaceTable();
  services.bgrt_status_interface = &bgrt_status;
  services.register_console_notifies = &boot::RegisterConsoleNotifies;
  services.cancel_console_notifies = &boot::CancelConsoleNotifies;
  services.access_level = &AccessLevel;
  services.password_installed_flags = &PasswordInstalledFlags;
  services.request_setup = &RequestSetup;
  engine::BindStartupServices(services);
  WireEngineServices(&AddFrontEndSaveServices, &AddFrontEndBrowserServices);
  boot::BootFlowServices flow;
  flow.run_setup = &RunSetupSession;
  flow.process_setup_entry = &frontend::ProcessSetupEntry;
  boot::BindBootFlowServices(flow);
  engine::BootListServices lists;
  lists.boot_option_attributes = &BootOptionAttributes;
  lists.driver_option_attributes = &DriverOptionAttributes;
  lists.boot_disabled_number = &boot::DisabledBootOptionNumber;
  lists.driver_disabled_number = &boot::DisabledDriverOptionNumber;
  lists.apply_order_change = &boot::ApplyCachedOrderChange;
  lists.bbs_device_count = [] { return uint32_t(boot::BbsTable().size()); };
  engine::BindBootListServices(lists);
  textui::DialogEnvironment dialogs;
  dialogs.post_status = &PostStatusByte;
  dialogs.clear_graphics_screen = &boot::ClearGopScreen;
  dialogs.match_shift_state = &boot::MatchShiftState;
  dialogs.check_hdd_password = [](uint16_t offset, const efi::Char16* password) {
    return boot::CheckHddPasswordEntry(offset, password, false);
  };
  dialogs.store_hdd_password = &boot::StoreHddPassword;
  dialogs.run_special_control = &boot::RunSpecialControl;
  textui::BindDialogEnvironment(dialogs);
  textui::BindTextFrame(boot::TextFrameServicesForScreen());
  textui::BindSetupHotKeys(frontend::SetupHotKeyTable());
  BindTextOptionLists();
  WireFrontEndScreens();
}

}  // namespace driver
