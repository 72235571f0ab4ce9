// The engine's upward services: what saving, the browser protocol and driver health need of the boot flow's
// option lists, the text-mode boxes and the callback machinery. The front end's own members (its confirm
// dialogs, the current form, running a SendForm session) come from the amend functions.
#include "driver/engine_wiring.h"

#include "boot/context.h"
#include "boot/options/boot_options.h"
#include "boot/options/legacy_order.h"
#include "boot/post/post_interface.h"
#include "boot/post/power_on_screen.h"
#include "engine/browser/form_browser.h"
#include "engine/core/pool.h"
#include "engine/forms/callbacks.h"
#include "engine/forms/forms.h"
#include "engine/health/driver_health.h"
#include "engine/hii/strings.h"
#include "engine/hii/version_strings.h"
#include "engine/save/exit_commands.h"
#include "engine/save/services.h"
#include "engine/vars/cache.h"
#include "textui/message_dialog.h"

namespace driver {
namespace {

using engine::forms::CallbackKind;

// The boot flow's option lists as the save walks them.
template <boot::BootOptionList boot::BootContext::*List>
engine::OptionListView OptionList(uint16_t (*disabled)()) {
  engine::OptionListView view;
  view.built = [] { return boot::BootCtx().option_lists_built; };
  view.count = [] { return (boot::BootCtx().*List).count; };
  view.at = [](size_t index, uint16_t* number, uint32_t* attributes) {
    const boot::BootOptionList& list = boot::BootCtx().*List;
    if (index >= list.count) return false;
    *number = list.entries[index].number;
    *attributes = list.entries[index].attributes;
    return true;
  };
  view.set_attributes = [](size_t index, uint32_t attributes) {
    boot::BootOptionList& list = boot::BootCtx().*List;
    if (index < list.count) list.entries[index].attributes = attributes;
  };
  view.disabled_number = disabled;
  return view;
}

uint32_t QuestionWidth(const engine::SetupControlRecord& control) {
  return engine::forms::GetControlValueWidth(&control);
}
uint32_t QuestionOffset(const engine::SetupControlRecord& control) {
  return engine::forms::GetQuestionOffset(&control);
}

bool KindOf(uint64_t action, CallbackKind* kind) {
  switch (action) {
    case efi::browser_action::kRetrieve:
      *kind = CallbackKind::Retrieve;
      return true;
    case efi::browser_action::kFormOpen:
      *kind = CallbackKind::FormOpen;
      return true;
    case efi::browser_action::kFormClose:
      *kind = CallbackKind::FormClose;
      return true;
    case efi::browser_action::kSubmitted:
      *kind = CallbackKind::Submitted;
      return true;
    case efi::browser_action::kDefaultStandard:
      *kind = CallbackKind::DefaultStandard;
      return true;
    case efi::browser_action::kDefaultManufacturing:
      *kind = CallbackKind::DefaultManufacturing;
      return true;
    default:
      return false;
  }
}

// The save hands out const records; the callback may write the value back into the cache, never the record.
efi::Status QuestionCallback(const engine::SetupControlRecord& control, uint64_t action) {
  CallbackKind kind;
  if (!KindOf(action, &kind)) return EFI_UNSUPPORTED;
  auto* record = const_cast<engine::SetupControlRecord*>(&control);
  return engine::forms::InvokeQuestionCallback(record, control.question_id, kind);
}

void BroadcastCallback(uint64_t action) {
  CallbackKind kind;
  if (KindOf(action, &kind))
    engine::forms::BroadcastQuestionCallback(kind, engine::forms::ActionRequests::Handle);
}

// Through the post interface's message box, which a setup session replaces with its own.
uint8_t OkBox(const efi::Char16* title, const efi::Char16* text, bool cancel) {
  uint8_t choice = 0;
  efi::PostInterface* post = boot::PostInterfaceTable();
  efi::Ignore(
      post->PostMessageBox(title, text, cancel ? textui::kMessageOkCancel : textui::kMessageOk, &choice));
  return choice;
}

// A failing no-submit or inconsistent condition: its error text under the own title.
void FormsMessageBox(efi::StringId title, efi::HiiHandle package, efi::StringId text) {
  engine::PoolPtr<efi::Char16> heading(engine::GetHiiString(engine::kOwnPackage, title));
  engine::PoolPtr<efi::Char16> body(engine::GetHiiString(package, text));
  static constexpr efi::Char16 kEmpty[] = u"";
  (void)OkBox(heading ? heading.get() : kEmpty, body ? body.get() : kEmpty, false);
}

// SendForm keeps the setup-request flag of the post flow across its session.
uint8_t kept_setup_request = 0;

}  // namespace

void WireEngineServices(void (*amend_save)(engine::SaveServices&),
                        void (*amend_browser)(engine::BrowserServices&)) {
  engine::SaveServices save;
  save.boot_options = OptionList<&boot::BootContext::boot_options>(&boot::DisabledBootOptionNumber);
  save.driver_options = OptionList<&boot::BootContext::driver_options>(&boot::DisabledDriverOptionNumber);
  // Without a Legacy BIOS these leave the legacy device order as it is.
  save.save_legacy_order = &boot::SaveLegacyDevOrder;
  save.sync_legacy_order_from = [](const engine::VariableCacheEntry* defaults) {
    return boot::SyncCachedLegacyDevOrder(static_cast<const uint8_t*>(defaults->data), defaults->size);
  };
  save.current_legacy_group = &boot::CurrentLegacyGroupNumber;
  save.select_legacy_group = &boot::SelectLegacyGroupByNumber;
  save.no_submit_holds = &engine::forms::CheckNoSubmitIf;
  save.question_width = &QuestionWidth;
  save.question_offset = &QuestionOffset;
  save.question_callback = &QuestionCallback;
  save.broadcast_callback = &BroadcastCallback;
  if (amend_save) amend_save(save);
  engine::BindSaveServices(save);

  engine::forms::FormsDialogs dialogs;
  dialogs.message_box = &FormsMessageBox;
  engine::forms::BindFormsDialogs(dialogs);

  engine::BrowserServices browser;
  browser.session_active = [] { return boot::BootCtx().setup_active != 0; };
  browser.show_message = [](const efi::Char16* title, const efi::Char16* text) {
    (void)OkBox(title, text, false);
  };
  browser.in_callback = &engine::forms::BrowserCallbackAllowed;
  browser.callback_store = &engine::forms::CallbackStore;
  // A SendForm before the power-on screen started starts it; the POST keys are not read during the session.
  browser.enter_session = [] {
    if (!boot::PostScreenStartedOnce()) boot::StartPostScreen();
    engine::FillTitleAndVersionStrings();
    boot::StopPostKeyTimer();
    kept_setup_request = boot::BootCtx().enter_setup_request;
  };
  browser.leave_session = [] { boot::BootCtx().enter_setup_request = kept_setup_request; };
  browser.drop_queued_hii_changes = &engine::forms::DropHiiChangeQueue;
  if (amend_browser) amend_browser(browser);
  engine::BindBrowserServices(browser);

  engine::HealthServices health;
  health.message_box = [](const efi::Char16* title, const efi::Char16* text, bool cancel) {
    return uint64_t(OkBox(title, text, cancel));
  };
  engine::BindHealthServices(health);
}

}  // namespace driver
