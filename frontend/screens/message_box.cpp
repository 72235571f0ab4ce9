// The confirm dialog: the session's one dialog for the questions of the exit actions, shown over the page
// while the main loop runs on, its buttons carrying out the action it was filled with; and the message box,
// the same table run modally. Each message box builds its own dialog, so a box opened while another runs (a
// screenshot over a question) answers only itself.
#include <algorithm>
#include <memory>
#include <string>

#include "engine/core/debug_print.h"
#include "engine/core/format.h"
#include "engine/hii/strings.h"
#include "frontend/screens/confirm_dialog.h"
#include "frontend/screens/dialogs.h"
#include "frontend/screens/modal_dialog.h"
#include "frontend/screens/popup_sets.h"
#include "frontend/tree/item_payloads.h"
#include "frontend/tree/item_types.h"

namespace frontend {
namespace {

namespace row {
inline constexpr uint32_t kRoot = 62, kBackdrop = 63, kBand = 64, kTitle = 65, kMessage = 66, kOk = 67,
                          kCancel = 68;
}
namespace set {
inline constexpr uint32_t kScreen = 4096, kBackdrop = 4097, kBand = 4098, kTitle = 4099, kMessage = 4100,
                          kOk = 4101, kCancel = 4102;
}
namespace own {
inline constexpr uint16_t kOk = 56, kCancel = 57, kYes = 58, kNo = 59;
}
constexpr uint32_t kText = uint32_t(gui::ValueType::Text);

constexpr LayoutRow kConfirmRows[] = {
    {nullptr, 0, 0, LayoutType::Popup, 0, row::kRoot, set::kScreen},
    {nullptr, 0, 0, LayoutType::Picture, row::kRoot, row::kBackdrop, set::kBackdrop},
    {nullptr, 0, 0, LayoutType::Picture, row::kRoot, row::kBand, set::kBand},
    {nullptr, 0, kText, LayoutType::Caption, row::kRoot, row::kTitle, set::kTitle},
    {nullptr, 0, kText, LayoutType::Caption, row::kRoot, row::kMessage, set::kMessage},
    {ConfirmActionYes, own::kOk, kText, LayoutType::PushButton, row::kRoot, row::kOk, set::kOk},
    {ConfirmActionNo, own::kCancel, kText, LayoutType::PushButton, row::kRoot, row::kCancel, set::kCancel},
};
constexpr int32_t kBandTop = 229, kBandHeight = 350, kTextLeft = 225, kTextWidth = 600;
constexpr int32_t kTitleTop = 239, kMessageTop = 279;
constexpr int32_t kButtonTop = 534, kButtonWidth = 130, kButtonHeight = 35;
constexpr auto kConfirmSets =
    style::TableOf(style::ScreenSet(set::kScreen), style::BackdropSet(set::kBackdrop),
                   style::BandSet(set::kBand, kBandTop, kBandHeight),
                   style::TextSet(set::kTitle, kTextLeft, kTitleTop, kTextWidth, style::kTitleFont),
                   style::TextSet(set::kMessage, kTextLeft, kMessageTop, kTextWidth, style::kTextFont),
                   style::ButtonSet(set::kOk, 520, kButtonTop, kButtonWidth, kButtonHeight),
                   style::ButtonSet(set::kCancel, 660, kButtonTop, kButtonWidth, kButtonHeight));
// A box with one button has it where the pair's left one would be, moved towards the middle.
constexpr int32_t kSingleButtonLeft = 480;

uint32_t ConfirmItemType(uint32_t id) {
  if (id == row::kRoot) return item_type::kDialogRoot;
  if (id >= row::kTitle && id <= row::kCancel) return item_type::kDialogText;
  return 0;
}

constexpr uint64_t kMsPerSecond = 1000;
// Room for "Ok (255)" in any language's button text.
constexpr size_t kCountdownChars = 48;

// The strings under which each entry form keeps the texts it is given: one id per text for the session.
struct MessageRecord {
  uint16_t title = 0, message = 0, button = 0;
};
MessageRecord& TextsForm() {
  static MessageRecord record;
  return record;
}
MessageRecord& IdTextForm() {
  static MessageRecord record;
  return record;
}

class CMessageBox : public CModalDialog, public gui::IEventHook {
 public:
  // `seconds` > 0: an Ok box that also closes by itself that long after it came up, its button counting down.
  CMessageBox(const DialogContext& context, ConfirmMessagePair pair, uint32_t action, uint8_t type,
              uint32_t seconds = 0, bool shared = false)
      : CModalDialog(context, {kConfirmRows, kConfirmSets.sets(), ConfirmItemType}), shared_(shared) {
    SetKeyboardUse(KeyboardUse::None);
    GuiItemNode* root = tree();
    if (!root) return;
    FillConfirmDialog(pair, action);
    if (type == kBoxOk) {
      // One button: Cancel leaves the tree and Ok moves to the middle.
      if (GuiItemNode* cancel = Node(row::kCancel)) (void)RemoveChildNode(*root, cancel);
      if (GuiItemNode* ok = Node(row::kOk)) {
        uint32_t left = ScaleAttributeValue(style::code::kLeft, kSingleButtonLeft, geometry());
        AppendAttribute(ok->attributes, style::code::kLeft,
                        {reinterpret_cast<const uint8_t*>(&left), sizeof(left)});
      }
      if (seconds) deadline_ms_ = gui().application().clock().NowMs() + uint64_t(seconds) * kMsPerSecond;
    } else if (type == kBoxYesNo) {
      SetRowString(row::kOk, own::kYes);
      SetRowString(row::kCancel, own::kNo);
    }
    CreateWidgets();
    if (deadline_ms_) ShowSecondsLeft(seconds);
  }
  uint8_t result() const { return result_; }
  void Answer(uint8_t result) {
    result_ = result;
    End();
  }
  // The session's dialog: no loop of its own, and nothing focused when it comes up (the first arrow or Tab
  // moves onto its buttons).
  bool shared() const { return shared_; }
  void Ask(ConfirmMessagePair pair, uint32_t action) {
    FillConfirmDialog(pair, action);
    SetOpenFocus(OpenFocus::None);
    if (shown()) {
      Refresh();
      return PlaceTexts();
    }
    Show();
    // Said once it is on screen, as a box's loop says it after its first pass.
    gui().application().AddEventHook(this, gui::EventHookType::Paint, 0);
  }
  // The title and the message stand as one block in the middle of the band above the buttons; a message
  // as long as the band allows starts where the table puts it.
  void PlaceTexts() {
    gui::CControlContainer* title = ControlOf(row::kTitle);
    gui::CControlContainer* message = ControlOf(row::kMessage);
    if (!title || !message) return;
    const ScreenGeometry& g = geometry();
    int32_t gap = g.Y(kMessageTop - kTitleTop), room = g.Y(kButtonTop) - g.Y(kBandTop);
    int32_t block = gap + message->widget()->height();
    int32_t top = g.Y(kBandTop) + std::max(g.Y(kTitleTop - kBandTop), (room - block) / 2);
    title->widget()->SetTop(top);
    message->widget()->SetTop(top + gap);
  }
  void OnHook(gui::EventHookType, uint32_t) override {
    gui().application().RemoveEventHooks(this);
    if (shown()) engine::DebugLog("Setup: popup up\n");
  }
  ~CMessageBox() override {
    if (shared_) gui().application().RemoveEventHooks(this);
  }

 protected:
  void OnFilled() override { PlaceTexts(); }
  // Esc takes the session's dialog down and carries out nothing; a box ends its loop.
  void OnEscape() override {
    if (!shared_) return CModalDialog::OnEscape();
    engine::DebugLog("Setup: confirm dialog dismissed\n");
    Hide();
  }
  void OnPass() override {
    if (!deadline_ms_) return;
    uint64_t now = gui().application().clock().NowMs();
    if (now >= deadline_ms_) {
      engine::DebugLog("Setup: message box timed out\n");
      return End();
    }
    ShowSecondsLeft(uint32_t((deadline_ms_ - now + kMsPerSecond - 1) / kMsPerSecond));
  }

 private:
  // The title, the message and Ok / Cancel, both buttons carrying the action.
  void FillConfirmDialog(ConfirmMessagePair pair, uint32_t action) {
    SetRowString(row::kTitle, pair.title);
    SetRowString(row::kMessage, pair.message);
    SetRowString(row::kOk, own::kOk);
    SetRowString(row::kCancel, own::kCancel);
    for (uint32_t id : {row::kOk, row::kCancel})
      if (GuiItemNode* button = Node(id); button && button->record && button->record->static_payload())
        button->record->static_payload()->value = action;
  }
  void ShowSecondsLeft(uint32_t seconds) {
    if (seconds == shown_seconds_) return;
    shown_seconds_ = seconds;
    std::u16string label = OwnText(own::kOk);
    char16_t text[kCountdownChars];
    engine::FormatWideSized(text, sizeof(text), u"%s (%d)", label.c_str(), int(seconds));
    SetRowString(row::kOk, KeepOwnString(IdTextForm().button, text));
    if (shown()) Refresh();
  }

  bool shared_ = false;
  uint8_t result_ = kBoxDeclined;  // Esc, the time-out and a session that quits leave it declined
  uint64_t deadline_ms_ = 0;       // 0: no time-out
  uint32_t shown_seconds_ = 0;
};

CMessageBox* BoxOf(GuiItemRecord& record) { return static_cast<CMessageBox*>(CModalDialog::Of(record)); }

std::unique_ptr<CMessageBox>& SharedDialog() {
  static std::unique_ptr<CMessageBox> dialog;
  return dialog;
}

uint32_t ActionOf(const GuiItemRecord& record) {
  const StaticItemPayload* payload = record.static_payload();
  return payload ? uint32_t(payload->value) : 0;
}

uint8_t RunMessageBox(ConfirmMessagePair pair, uint8_t type, uint32_t action = confirm_action::kMessageBox,
                      uint32_t seconds = 0) {
  DialogContext context = CurrentDialogContext();
  if (!context.gui) return kBoxDeclined;
  CMessageBox box(context, pair, action, type, seconds);
  box.Run();
  return box.result();
}

efi::Status Answer(uint8_t result, uint8_t* out) {
  if (out) *out = result;
  return EFI_SUCCESS;
}

std::u16string_view Text(const char16_t* text) {
  return text ? std::u16string_view(text) : std::u16string_view();
}

}  // namespace

void ConfirmActionYes(GuiItemRecord& record, const void*) {
  CMessageBox* box = BoxOf(record);
  if (!box) return;
  if (!box->shared()) return box->Answer(kBoxConfirmed);
  // The page below is back before the action runs: what the action shows or ends starts from it.
  uint32_t action = ActionOf(record);
  box->Hide();
  CarryOutConfirmedAction(action);
}

void ConfirmActionNo(GuiItemRecord& record, const void*) {
  CMessageBox* box = BoxOf(record);
  if (!box) return;
  if (!box->shared()) return box->Answer(kBoxDeclined);
  box->Hide();
}

void BuildConfirmDialog() {
  DialogContext context = CurrentDialogContext();
  if (!context.gui || SharedDialog()) return;
  SharedDialog() = std::make_unique<CMessageBox>(context, ConfirmMessagePair{0, 0},
                                                 confirm_action::kMessageBox, kBoxOkCancel, 0, true);
}

void ShowConfirmDialog(ConfirmMessagePair pair, uint32_t action) {
  BuildConfirmDialog();
  if (CMessageBox* dialog = SharedDialog().get()) dialog->Ask(pair, action);
}

void ReleaseConfirmDialog() { SharedDialog().reset(); }

uint8_t AskConfirmDialog(ConfirmMessagePair pair, uint32_t action, uint8_t type) {
  return RunMessageBox(pair, type, action);
}

uint8_t GuiMessageBox(ConfirmMessagePair pair, uint8_t type) { return RunMessageBox(pair, type); }

efi::Status GuiMessageBoxIdText(uint16_t title, const char16_t* message, uint8_t type, uint8_t* out) {
  return Answer(RunMessageBox({title, KeepOwnString(IdTextForm().message, Text(message))}, type), out);
}

efi::Status GuiMessageBoxTimed(uint16_t title, const char16_t* message, uint32_t seconds) {
  return Answer(RunMessageBox({title, KeepOwnString(IdTextForm().message, Text(message))}, kBoxOk,
                              confirm_action::kMessageBox, seconds),
                nullptr);
}

efi::Status GuiMessageBoxIds(uint16_t title, uint16_t message, uint8_t type, uint8_t* out) {
  return Answer(GuiMessageBox({title, message}, type), out);
}

efi::Status GuiMessageBoxTexts(const char16_t* title, const char16_t* message, uint8_t type, uint8_t* out) {
  MessageRecord& form = TextsForm();
  uint16_t title_id = KeepOwnString(form.title, Text(title));
  return Answer(RunMessageBox({title_id, KeepOwnString(form.message, Text(message))}, type), out);
}

}  // namespace frontend
