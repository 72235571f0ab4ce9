// The progress box (drivers report progress on the setup screen; each call draws and returns) and the edit
// box (one line of text), each from its table.
#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "engine/core/pool.h"
#include "engine/hii/strings.h"
#include "frontend/screens/confirm_dialog.h"
#include "frontend/screens/dialogs.h"
#include "frontend/screens/modal_dialog.h"
#include "frontend/screens/popup_sets.h"
#include "frontend/session.h"
#include "frontend/tree/item_model.h"
#include "frontend/tree/item_types.h"
#include "gui/controls/entry/edit_box_container.h"
#include "gui/controls/owner_events.h"

namespace frontend {
namespace {

constexpr uint32_t kText = uint32_t(gui::ValueType::Text), kNumber = uint32_t(gui::ValueType::S64);
// The popups' own item types.
inline constexpr uint32_t kProgressRoot = 0x10120, kEditBoxButton = item_type::kTextButton,
                          kEditBoxCaption = item_type::kText;

namespace progress {
namespace row {
inline constexpr uint32_t kRoot = 69, kBackdrop = 70, kBand = 71, kTitle = 72, kMessage = 73, kLine = 74,
                          kBar = 75;
}
namespace set {
inline constexpr uint32_t kScreen = 4096, kBackdrop = 4097, kBand = 4098, kTitle = 4099, kMessage = 4100,
                          kLine = 4101, kBar = 4102;
}
// The program's strings that hold the title and the message of the box on screen.
inline constexpr uint16_t kTitleString = 118, kMessageString = 119;
// The bar's value kind: a share of a hundred, with no range to keep.
inline constexpr uint32_t kBarValueKind = 212;

constexpr LayoutRow kRows[] = {
    {nullptr, 0, 0, LayoutType::Page, 0, row::kRoot, set::kScreen},
    {nullptr, 0, 0, LayoutType::Picture, row::kRoot, row::kBackdrop, set::kBackdrop},
    {nullptr, 0, 0, LayoutType::Picture, row::kRoot, row::kBand, set::kBand},
    {nullptr, kTitleString, kText, LayoutType::Caption, row::kRoot, row::kTitle, set::kTitle},
    {nullptr, kMessageString, kText, LayoutType::Caption, row::kRoot, row::kMessage, set::kMessage},
    {nullptr, 0, kText, LayoutType::Caption, row::kRoot, row::kLine, set::kLine},
    {nullptr, 0, kNumber, LayoutType::ProgressBar, row::kRoot, row::kBar, set::kBar},
};
constexpr auto kSets = style::TableOf(
    style::ScreenSet(set::kScreen), style::BackdropSet(set::kBackdrop), style::BandSet(set::kBand, 229, 350),
    style::TextSet(set::kTitle, 225, 254, 600, style::kTitleFont),
    style::TextSet(set::kMessage, 225, 304, 600, style::kTextFont),
    style::TextSet(set::kLine, 300, 404, 400, style::kTextFont),
    style::Run(Attr(set::kBar, style::code::kLeft, 300), Attr(set::kBar, style::code::kTop, 450),
               Attr(set::kBar, style::code::kWidth, 400), Attr(set::kBar, style::code::kHeight, 30),
               EndSet(set::kBar)));

uint32_t ItemType(uint32_t id) {
  switch (id) {
    case row::kRoot:
      return kProgressRoot;
    case row::kTitle:
    case row::kMessage:
    case row::kLine:
      return item_type::kDialogText;
    case row::kBar:
      // The bar shows the percentage the front end holds for the box.
      return item_type::kProgressMessage;
    default:
      return 0;
  }
}
}  // namespace progress

// Shown at most; a box at 100 % keeps moving through its dots instead.
constexpr uint64_t kMostShownPercent = 99;
constexpr uint8_t kMostDots = 3;

class CProgressDialog : public CModalDialog {
 public:
  explicit CProgressDialog(const DialogContext& context)
      : CModalDialog(context, {progress::kRows, progress::kSets.sets(), progress::ItemType}) {
    if (GuiItemNode* bar = Node(progress::row::kBar)) bar->value_kind = progress::kBarValueKind;
    // The box only shows what a driver reports: none of its nodes reports anything back.
    ForEachNode(tree(), [](GuiItemNode& node) { node.has_callback = false; });
    CreateWidgets();
  }
  // The texts go into the box's two strings in every language; the percentage line is the dialog's value.
  void SetTexts(const char16_t* title, const char16_t* message) {
    if (title) Store(progress::kTitleString, title, progress::row::kTitle);
    if (message) Store(progress::kMessageString, message, progress::row::kMessage);
  }
  // The bar reads the percentage through its row (the bar fills at 100 and stays full beyond).
  void SetPercent(uint64_t percent) {
    CurrentDialogValues().progress_percent = uint32_t(std::min<uint64_t>(percent, UINT32_MAX));
    if (GuiItemNode* node = Node(progress::row::kBar)) node->Raise(RedrawLevel::ValueText);
  }
  // The percentage line is a program string in every language; an empty line shows no string.
  void SetLine(const std::u16string& line, uint16_t& kept) {
    SetRowString(progress::row::kLine, line.empty() ? engine::kNoString : KeepOwnString(kept, line));
    line_shown_ = !line.empty();
    ShowLine();
  }
  // A box that comes up draws its bar afresh.
  void RedrawBar() {
    if (GuiItemNode* node = Node(progress::row::kBar)) node->Raise(RedrawLevel::All);
  }
  // Shows what changed (a box that is up).
  void Update() {
    if (shown()) Refresh(), ShowLine();
  }

 protected:
  void OnEscape() override {}  // the driver ends the box, not a key
  void OnFilled() override { ShowLine(); }

 private:
  // A caption given no string keeps what it showed: without a line of its own, the box shows none, not the
  // one of an earlier box.
  void ShowLine() {
    if (gui::CControlContainer* caption = ControlOf(progress::row::kLine))
      caption->widget()->SetVisible(line_shown_);
  }
  bool line_shown_ = false;
  void Store(uint16_t id, const char16_t* text, uint32_t row_id) {
    (void)engine::SetTokenAllLanguages(engine::kOwnPackage, id, reinterpret_cast<const efi::Char16*>(text));
    if (GuiItemNode* node = Node(row_id)) node->Raise(RedrawLevel::ValueText);
  }
};

// The box between the open and the close, and its dots, which carry on from one box to the next.
struct ProgressState {
  std::unique_ptr<CProgressDialog> dialog;
  uint8_t dots = 0;
  // The program string that holds the percentage line, written again at every update.
  uint16_t line_string = 0;
  bool cursor_was_visible = false;
  ProgressDrawing drawing = ProgressDrawing::OneLoopPass;
};
ProgressState& Progress() {
  static ProgressState state;
  return state;
}

void ShowCursor(gui::CGuiContext& gui, bool visible) {
  if (gui::CWidget* cursor = gui.compositor().cursor()) cursor->SetVisible(visible);
}

// While a box is up the board's pointer module draws no cursor either; the close gives the drawing back to
// the session, as its launch set it.
void LetSessionDrawPointer(bool session_draws) {
  CFrontEndSession* session = CurrentSession();
  efi::PointerProtocol* pointer = session ? session->pointer() : nullptr;
  if (!pointer) return;
  efi::Ignore(pointer->SetCursorMode(
      pointer, session_draws ? efi::PointerCursorMode::kCaller : efi::PointerCursorMode::kNone));
}

// The box goes off the screen; its dialog stays built for the next one until the session ends.
void CloseProgressBox(ProgressState& p, gui::CGuiContext& gui) {
  if (!p.dialog || !p.dialog->shown()) return;
  p.dialog->Hide();
  ShowCursor(gui, p.cursor_was_visible);
  LetSessionDrawPointer(true);
}

}  // namespace

void BuildProgressDialog() {
  DialogContext context = CurrentDialogContext();
  ProgressState& p = Progress();
  if (context.gui && !p.dialog) p.dialog = std::make_unique<CProgressDialog>(context);
}

void ReleaseDialogs() {
  ProgressState& p = Progress();
  if (p.dialog) p.dialog->Hide();
  p.dialog.reset();
  ReleaseConfirmDialog();
}

std::u16string ProgressLine(uint64_t percent, uint8_t& dots) {
  std::u16string line = u"Progress: ";
  uint64_t shown = std::min(percent, kMostShownPercent);
  if (shown >= 10) line.push_back(char16_t(u'0' + shown / 10));
  line.push_back(char16_t(u'0' + shown % 10));
  line.push_back(u'%');
  if (percent >= 100) {
    line.append(dots, u'.');
    dots = dots >= kMostDots ? 0 : uint8_t(dots + 1);
  }
  return line;
}

efi::Status GuiProgressBox(uint8_t state, const char16_t* title, const char16_t* message, uint64_t percent,
                           void** box) {
  ProgressState& p = Progress();
  DialogContext context = CurrentDialogContext();
  if (state != kProgressOpen && state != kProgressUpdate && state != kProgressClose) return EFI_SUCCESS;
  if (!context.gui) return EFI_NOT_READY;
  if (state == kProgressClose) {
    CloseProgressBox(p, *context.gui);
    return EFI_SUCCESS;
  }
  // An update without the box pointer changes the texts of an open box and nothing else.
  if (state == kProgressUpdate && !box) {
    if (p.dialog && p.dialog->shown()) p.dialog->SetTexts(title, message), p.dialog->Update();
    return EFI_UNSUPPORTED;
  }
  if (!p.dialog) p.dialog = std::make_unique<CProgressDialog>(context);
  // Each call stands on its own: an update from a driver that never opened the box puts it up.
  if (!p.dialog->shown()) {
    p.dialog->RedrawBar();
    gui::CWidget* cursor = context.gui->compositor().cursor();
    p.cursor_was_visible = cursor && cursor->visible();
    ShowCursor(*context.gui, false);
    LetSessionDrawPointer(false);
  }
  if (!p.dialog->root()) {
    ShowCursor(*context.gui, p.cursor_was_visible);
    LetSessionDrawPointer(true);
    p.dialog.reset();
    return EFI_NOT_READY;
  }
  p.dialog->SetTexts(title, message);
  if (state == kProgressUpdate) {
    p.dialog->SetPercent(percent);
    p.dialog->SetLine(ProgressLine(percent, p.dots), p.line_string);
  } else {
    p.dialog->SetPercent(percent);
    p.dialog->SetLine(u"", p.line_string);
  }
  p.dialog->Update();
  p.dialog->Show();
  if (p.drawing == ProgressDrawing::PaintOnly)
    context.gui->application().RunPaintPass();
  else
    p.dialog->RunOnePass();
  return EFI_SUCCESS;
}

ProgressDrawing SetProgressDrawing(ProgressDrawing drawing) {
  ProgressDrawing before = Progress().drawing;
  Progress().drawing = drawing;
  return before;
}

namespace {

namespace edit {
namespace row {
inline constexpr uint32_t kRoot = 36864, kBackdrop = 36865, kBand = 36866, kTitle = 36868, kPrompt = 36869,
                          kField = 36870, kOk = 36871, kCancel = 36872;
}
namespace set {
inline constexpr uint32_t kScreen = 40960, kBackdrop = 40961, kBand = 40962, kTitle = 40964, kPrompt = 40965,
                          kField = 40966, kOk = 40967, kCancel = 40968;
}
namespace own {
inline constexpr uint16_t kOk = 56, kCancel = 57, kTitle = 503, kPrompt = 504;
}
void EditBoxOk(GuiItemRecord& record, const void* data);
void EditBoxDone(GuiItemRecord& record, const void* data);

constexpr LayoutRow kRows[] = {
    {nullptr, 0, 0, LayoutType::Popup, 0, row::kRoot, set::kScreen},
    {nullptr, 0, 0, LayoutType::Picture, row::kRoot, row::kBackdrop, set::kBackdrop},
    {nullptr, 0, 0, LayoutType::Picture, row::kRoot, row::kBand, set::kBand},
    {nullptr, own::kTitle, kText, LayoutType::Caption, row::kRoot, row::kTitle, set::kTitle},
    {nullptr, own::kPrompt, kText, LayoutType::Caption, row::kRoot, row::kPrompt, set::kPrompt},
    {EditBoxDone, 0, kText, LayoutType::EditBox, row::kRoot, row::kField, set::kField},
    {EditBoxOk, own::kOk, kText, LayoutType::PushButton, row::kRoot, row::kOk, set::kOk},
    {EditBoxDone, own::kCancel, kText, LayoutType::PushButton, row::kRoot, row::kCancel, set::kCancel},
};
constexpr uint32_t F = set::kField;
constexpr auto kSets = style::TableOf(
    style::ScreenSet(set::kScreen, 786), style::BackdropSet(set::kBackdrop),
    style::BandSet(set::kBand, 229, 400), style::TextSet(set::kTitle, 222, 239, 512, style::kTitleFont),
    style::TextSet(set::kPrompt, 222, 275, 512, style::kTextFont),
    // The field: white text 5 from its left, the accent colour while it has the focus.
    style::Run(Attr(F, style::code::kLeft, 222), Attr(F, style::code::kTop, 475),
               Attr(F, style::code::kMarginX, 5), Attr(F, style::code::kMarginY, 5),
               Attr(F, style::code::kFontSize, 16), AttrGuid(F, style::code::kFont, style::kTextFace),
               Attr(F, style::code::kWidth, 522), Attr(F, style::code::kHeight, 30),
               Attr(F, style::code::kEditTextLeft, 5), Attr(F, style::code::kText, style::kWhite),
               Attr(F, style::code::kFocusedText, style::kAccent),
               Attr(F, style::code::kDisabledText, style::kDisabled), EndSet(F)),
    style::ButtonSet(set::kOk, 470, 526, 130, 35), style::ButtonSet(set::kCancel, 610, 526, 130, 35));

uint32_t ItemType(uint32_t id) {
  switch (id) {
    case row::kRoot:
      return item_type::kDialogRoot;
    case row::kField:
      return item_type::kEditBoxText;
    case row::kOk:
    case row::kCancel:
      return kEditBoxButton;
    case row::kTitle:
    case row::kPrompt:
      return kEditBoxCaption;
    default:
      return 0;
  }
}
}  // namespace edit

// The strings under which the edit box keeps a caller's title and prompt for the session, and the ids its
// two captions showed last.
struct EditBoxTexts {
  uint16_t title = 0, prompt = 0;
  uint16_t shown_title = edit::own::kTitle, shown_prompt = edit::own::kPrompt;
};
EditBoxTexts& KeptEditTexts() {
  static EditBoxTexts texts;
  return texts;
}

// A caption's text from the caller's package, kept under the caption's own id; a text that cannot be read
// leaves the caption as it was.
uint16_t CallerCaption(efi::HiiHandle package, uint16_t id, uint16_t& kept, uint16_t shown) {
  efi::Char16* text = id == engine::kNoString ? nullptr : engine::GetHiiString(package, id);
  if (!text) return shown;
  std::u16string copy(reinterpret_cast<const char16_t*>(text));
  engine::FreePool(text);
  return KeepOwnString(kept, copy);
}

class CEditBoxDialog : public CModalDialog {
 public:
  // The texts are the program's strings (the defaults, or what a caller's package gave).
  CEditBoxDialog(const DialogContext& context, uint16_t title, uint16_t prompt, uint16_t max_length)
      : CModalDialog(context, {edit::kRows, edit::kSets.sets(), edit::ItemType}) {
    DialogValues& values = CurrentDialogValues();
    values.edit_text.clear();
    values.edit_max = max_length;
    if (GuiItemNode* field = Node(edit::row::kField))
      field->value_kind = uint32_t(gui::ValueKind::TextLength);
    // The text buttons' presses and the field's committed text (through the dialog values) reach the rows'
    // second callbacks.
    ForEachNode(tree(), [](GuiItemNode& node) {
      StaticItemPayload* payload = node.record ? node.record->static_payload() : nullptr;
      if (payload && payload->handler) payload->second = std::exchange(payload->handler, nullptr);
    });
    SetRowString(edit::row::kTitle, title);
    SetRowString(edit::row::kPrompt, prompt);
    CreateWidgets();
    SetInitialFocus(ControlOf(edit::row::kField));
  }
  // The text given, or nothing after Cancel or Esc.
  const std::optional<std::u16string>& text() const { return text_; }
  bool IsField(const GuiItemRecord& record) const {
    GuiItemNode* field = Node(edit::row::kField);
    return field && field->record.get() == &record;
  }
  // Ok: Enter to the field, which commits its text as Enter typed in it would. A field never typed in has
  // nothing to commit: its text is the empty one it shows.
  void CommitField() {
    auto* field = static_cast<gui::CEditBoxContainer*>(ControlOf(edit::row::kField));
    if (field) (void)field->OnKey(gui::action::kEnter);
    if (!text_ && !ended()) text_ = field ? field->CommittedText() : std::u16string();
  }
  // The field committed: the item event handler has put its text into the dialog values.
  void TakeCommittedText() { text_ = CurrentDialogValues().edit_text; }

 private:
  std::optional<std::u16string> text_;
};

namespace edit {
void EditBoxOk(GuiItemRecord& record, const void*) {
  if (auto* dialog = static_cast<CEditBoxDialog*>(CModalDialog::Of(record))) {
    dialog->CommitField();
    dialog->End();
  }
}
// The field's commit and Cancel both end the box; only the commit gives a text.
void EditBoxDone(GuiItemRecord& record, const void*) {
  auto* dialog = static_cast<CEditBoxDialog*>(CModalDialog::Of(record));
  if (!dialog) return;
  if (dialog->IsField(record)) dialog->TakeCommittedText();
  dialog->End();
}
}  // namespace edit

}  // namespace

efi::Status ShowEditBoxDialog(efi::HiiHandle package, uint16_t title, uint16_t prompt, char16_t* buffer,
                              size_t max_length) {
  DialogContext context = CurrentDialogContext();
  if (!context.gui || !buffer) return EFI_SUCCESS;
  EditBoxTexts& kept = KeptEditTexts();
  uint16_t title_id = edit::own::kTitle, prompt_id = edit::own::kPrompt;
  if (package) {
    title_id = CallerCaption(package, title, kept.title, kept.shown_title);
    prompt_id = CallerCaption(package, prompt, kept.prompt, kept.shown_prompt);
  }
  kept.shown_title = title_id, kept.shown_prompt = prompt_id;
  uint16_t most = uint16_t(std::min<size_t>(max_length, UINT16_MAX));
  std::optional<std::u16string> text;
  {
    CEditBoxDialog dialog(context, title_id, prompt_id, most);
    dialog.Run();
    text = dialog.text();
  }
  CurrentDialogValues().edit_text.clear();
  if (text) {
    size_t n = std::min(text->size(), max_length);
    std::copy_n(text->begin(), n, buffer);
    buffer[n] = 0;
  }
  return EFI_SUCCESS;
}

}  // namespace frontend
