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

// The attributes of a control placed in code, each a 32-bit value.
class Looks {
 public:
  Looks(std::initializer_list<std::pair<uint32_t, uint32_t>> items) : items_(items) {}
  void Add(uint32_t code, uint32_t value) { items_.emplace_back(code, value); }
  std::vector<gui::AttributeEntry> Entries() const {
    std::vector<gui::AttributeEntry> entries;
    for (const auto& item : items_)
      entries.push_back({item.first, {reinterpret_cast<const uint8_t*>(&item.second), sizeof(uint32_t)}});
    return entries;
  }

 private:
  std::vector<std::pair<uint32_t, uint32_t>> items_;
};

void Apply(gui::CControlContainer& control, const Looks& looks) {
  std::vector<gui::AttributeEntry> entries = looks.Entries();
  control.ApplyAttributes(entries);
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
  saved_chain_.Take(focus);
  for (auto& widget : focusables_)
    if (widget) focus.Add(widget.get(), gui::FocusState::Enabled);
  if (initial_focus_)
    focus.SetFocus(initial_focus_.get());
  else if (!focusables_.empty())
    focus.FocusFirst();
}

void CModalDialog::GiveFocusChainBack() { saved_chain_.GiveBack(context_.gui->focus()); }

void CModalDialog::AddFocusable(gui::CControlContainer* control) {
  focusables_.emplace_back(control->widget());
  if (running_ && IsTop()) context_.gui->focus().Add(control->widget(), gui::FocusState::Enabled);
}

void CModalDialog::OnControlEvent(uint64_t owner_value, uint32_t code, const void* data) {
  // The controls of a table's rows report to the item event handler, not here.
  if (!IsTop() || done_ || tree_) return;
  uint32_t id = uint32_t(owner_value);
  switch (code) {
    case gui::owner_event::kChosen: {
      // A list reports the chosen index, a button its press.
      uint32_t index = 0;
      for (const Control& c : controls_)
        if (c.id == id && c.kind == ControlKind::List && data) std::memcpy(&index, data, sizeof(index));
      OnChosen(id, index);
      break;
    }
    default:
      break;
  }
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
  if (tree_ && tree_->record && tree_->record->item_type == item_type::kDialogRoot)
    CurrentItemEvents().OnControlEvent(OwnerValueOf(*tree_->record), kCancelled, nullptr);
  if (!done_) End();
}

gui::CWidget* CModalDialog::AddPanel(const DesignBox& box, uint32_t colour, gui::CWidget* parent) {
  auto* panel = new gui::CWidget(parent ? parent : popup_->client());
  const ScreenGeometry& g = context_.geometry;
  panel->SetPosition(g.X(box.x), g.Y(box.y));
  panel->SetSize(g.X(box.width), g.Y(box.height));
  panel->SetBackground(colour);
  return panel;
}

gui::CCaptionContainer* CModalDialog::AddCaption(const DesignBox& box, uint32_t font_size,
                                                 std::u16string_view text, gui::CWidget* parent) {
  auto* caption = new gui::CCaptionContainer(parent ? parent : popup_->client());
  const ScreenGeometry& g = context_.geometry;
  caption->SetValueType(gui::ValueType::Text);
  Apply(*caption, {{gui::attribute::kFontSize, uint32_t(g.Y(int32_t(font_size)))},
                   {gui::attribute::kTextColour, style::kWhite}});
  caption->widget()->SetPosition(g.X(box.x), g.Y(box.y));
  caption->widget()->SetSize(g.X(box.width), g.Y(box.height));
  caption->SetValue(gui::TextValue(text));
  caption->label()->SetWrap(gui::Lines::Multiple, gui::BreakAt::Words);
  caption->label()->SetAlignment(gui::HorizontalAlign::Left, gui::VerticalAlign::Top);
  return caption;
}

gui::CPushButtonContainer* CModalDialog::AddButton(const DesignBox& box, std::u16string_view text,
                                                   uint32_t id, gui::CWidget* parent) {
  auto* button = new gui::CPushButtonContainer(parent ? parent : popup_->client());
  const ScreenGeometry& g = context_.geometry;
  Looks look{{gui::attribute::kFontSize, uint32_t(g.Y(style::kButtonFont))}};
  for (const style::LookRow& row : style::kButtonLook) look.Add(row.code, row.value);
  button->SetValueType(gui::ValueType::Text);
  Apply(*button, look);
  button->widget()->SetPosition(g.X(box.x), g.Y(box.y));
  button->widget()->SetSize(g.X(box.width), g.Y(box.height));
  button->SetValue(gui::TextValue(text));
  button->label()->SetAlignment(gui::HorizontalAlign::Centre, gui::VerticalAlign::Centre);
  button->SetOwnerValue(id);
  button->SetOwner(this);
  button->widget()->SetEnabled(true);
  button->SetState(gui::ControlState::Normal);
  controls_.push_back({id, ControlKind::Button});
  AddFocusable(button);
  return button;
}

gui::COptionListContainer* CModalDialog::AddOptionList(const DesignBox& box,
                                                       const std::vector<std::u16string>& lines, uint32_t id,
                                                       gui::CWidget* parent) {
  auto* list = new gui::COptionListContainer(parent ? parent : popup_->client());
  const ScreenGeometry& g = context_.geometry;
  namespace a = gui::attribute;
  Looks look{{a::kFontSize, uint32_t(g.Y(style::kListFont))},
             {a::kTextColour, style::kWhite},
             {a::kHoverText, style::kAccent},
             {a::kFocusedText, style::kAccent}};
  for (uint32_t i = 0; i < 6; i++) look.Add(a::kFirstItemColour + i, style::kListLooks[i]);
  Apply(*list, look);
  list->widget()->SetPosition(g.X(box.x), g.Y(box.y));
  list->widget()->SetSize(g.X(box.width), g.Y(box.height));
  list->SetValueType(gui::ValueType::OneOfText);
  auto constraints = std::make_unique<gui::Constraints>();
  constraints->kind = gui::ValueKind::OneOf;
  for (const std::u16string& line : lines) constraints->options.push_back({line});
  list->SetConstraints(std::move(constraints));
  list->SetValue(std::vector<uint8_t>(sizeof(uint16_t), 0));
  list->SetOwnerValue(id);
  list->SetOwner(this);
  list->widget()->SetEnabled(true);
  list->SetState(gui::ControlState::Normal);
  controls_.push_back({id, ControlKind::List});
  AddFocusable(list);
  return list;
}

}  // namespace frontend
