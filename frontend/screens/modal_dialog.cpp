#include "frontend/screens/modal_dialog.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "engine/core/debug_print.h"
#include "engine/core/pool.h"
#include "engine/hii/strings.h"
#include "frontend/hot_keys.h"
#include "frontend/screens/dialog_style.h"
#include "frontend/screens/dialogs.h"
#include "frontend/session.h"
#include "frontend/tree/item_event_handler.h"
#include "frontend/tree/item_types.h"
#include "gui/controls/keyboard/soft_keyboard_bridge.h"
#include "gui/controls/owner_events.h"
#include "platform/uefi/simple_text.h"

namespace frontend {
namespace {

// The popups open now, oldest first. Only the newest hears input.
std::vector<CModalDialog*>& Stack() {
  static std::vector<CModalDialog*> stack;
  return stack;
}

struct InstalledContext {
  bool present = false;
  DialogContext context;
};
InstalledContext& Installed() {
  static InstalledContext installed;
  return installed;
}

}  // namespace

DialogContext CurrentDialogContext() {
  if (Installed().present) return Installed().context;
  if (CFrontEndSession* session = CurrentSession()) return {&session->gui(), session->geometry()};
  return {};
}

void SetDialogContext(gui::CGuiContext* gui, const ScreenGeometry& geometry) {
  Installed() = {true, {gui, geometry}};
}

void ClearDialogContext() { Installed() = {}; }

bool ModalDialogActive() { return !Stack().empty(); }

std::u16string PackageText(const void* package, uint16_t id) {
  if (id == engine::kNoString || id == 0) return {};
  efi::HiiHandle handle = package ? efi::HiiHandle(package) : engine::kOwnPackage;
  efi::Char16* text = engine::GetHiiString(handle, id);
  if (!text) return {};
  std::u16string out(reinterpret_cast<const char16_t*>(text));
  engine::FreePool(text);
  return out;
}

std::u16string OwnText(uint16_t id) { return PackageText(nullptr, id); }

uint16_t KeepOwnString(uint16_t& id, std::u16string_view text) {
  if (text.empty()) return engine::kNoString;
  std::u16string copy(text);
  auto* chars = reinterpret_cast<const efi::Char16*>(copy.c_str());
  // An id that the package no longer holds (the package was registered again) takes no text: a new one does.
  if (id && id != engine::kNoString) {
    if (efi::Char16* held = engine::GetHiiString(engine::kOwnPackage, id)) {
      engine::FreePool(held);
      (void)engine::SetTokenAllLanguages(engine::kOwnPackage, id, chars);
      return id;
    }
  }
  efi::StringId made = engine::SetTokenAllLanguages(engine::kOwnPackage, 0, chars);
  if (made == 0 || made == engine::kNoString) return engine::kNoString;
  return id = made;
}

CModalDialog* CModalDialog::Newest() { return Stack().empty() ? nullptr : Stack().back(); }

bool CModalDialog::IsTop() const { return !Stack().empty() && Stack().back() == this; }

void CModalDialog::Show() {
  // A popup of a table that did not make its widgets yet makes them now, its nodes as the subclass left them.
  if (tree_ && !hold_) CreateWidgets();
  if (!context_.gui || !hold_ || running_) return;
  gui::CGuiApplication& app = context_.gui->application();
  // The press that opened the popup does not act in it.
  app.CancelPointerInput();
  TakeFocusChain();
  // The popup is the newest one before its rows fill: their callbacks find it.
  Stack().push_back(this);
  done_ = false;
  FillTree();
  if (open_focus_ == OpenFocus::None) {
    gui::CCompositor& compositor = context_.gui->compositor();
    key_target_before_ = compositor.DefaultKeyTarget();
    compositor.SetDefaultKeyTarget(hold_.get());
  }
  running_ = true;
  hold_->SetVisible(true);
  hold_->BringToFront();
  app.AddKeyListener(this);
  if (gui::CSoftKeyboardBridge* keyboard = gui::SoftKeyboard()) {
    if (keyboard_ == KeyboardUse::None)
      keyboard->HideForPage();
    else
      keyboard->RestoreAfterPage();
  }
}

void CModalDialog::RunOnePass() {
  if (running_) context_.gui->application().RunPass(gui::LoopKind::Modal);
}

void CModalDialog::Hide() {
  if (!running_) return;
  gui::CGuiApplication& app = context_.gui->application();
  app.RemoveKeyListener(this);
  hold_->SetVisible(false);
  if (open_focus_ == OpenFocus::None)
    context_.gui->compositor().SetDefaultKeyTarget(key_target_before_.get());
  std::erase(Stack(), this);
  running_ = false;
  app.CancelPointerInput();
  GiveFocusChainBack();
  // Back on the page below: a keyboard that this box put away comes back.
  if (gui::CSoftKeyboardBridge* keyboard = gui::SoftKeyboard(); keyboard && keyboard_ == KeyboardUse::None)
    keyboard->RestoreAfterPage();
}

void CModalDialog::Run() {
  if (tree_ && !hold_) CreateWidgets();
  if (!context_.gui || !hold_) return;
  Show();
  gui::CGuiApplication& app = context_.gui->application();
  bool first_pass = true;
  while (!done_ && !app.quitting()) {
    app.RunPass(gui::LoopKind::Modal);
    // Keys that were queued before the popup came up are gone by now: what comes next is for it.
    if (first_pass) engine::DebugLog("Setup: popup up\n");
    first_pass = false;
    if (!done_) OnPass();
  }
  Hide();
}

void CModalDialog::TakeFocusChain() {
  gui::CFocusManager& focus = context_.gui->focus();
  saved_chain_.Take(focus, root());
  if (initial_focus_) focus.SetFocus(initial_focus_.get());
}

void CModalDialog::GiveFocusChainBack() { saved_chain_.GiveBack(context_.gui->focus()); }

void CModalDialog::OnControlEvent(uint64_t, uint32_t, const void*) {
  // The controls of a popup's rows report to the item event handler, not here.
}

void CModalDialog::OnAction(gui::ActionCode action) {
  if (!IsTop() || done_) return;
  if (action == gui::action::kEscape) return OnEscape();
  // The one hot key that works over a popup: the screenshot, which opens its own popups above this one.
  const gui::KeyRecord& key = context_.gui->application().LastKey();
  if (action == gui::action::kNone && key.scan_code == efi::scan::kF12) {
    gui::KeyRecord copy = key;
    (void)DispatchHotKey(copy);
  }
}

void CModalDialog::OnEscape() {
  constexpr uint32_t kCancelled = 13;
  if (tree_ && tree_->record)
    CurrentItemEvents().OnControlEvent(OwnerValueOf(*tree_->record), kCancelled, nullptr);
  // A popup whose root's item has no cancel of its own ends as Esc asks.
  if (!done_) End();
}

}  // namespace frontend
