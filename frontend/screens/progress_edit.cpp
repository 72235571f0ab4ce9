// The progress box (drivers report progress on the setup screen; each call draws and returns) and the edit
// box (one line of text).
#include <algorithm>
#include <memory>

#include "frontend/screens/dialog_style.h"
#include "frontend/screens/dialogs.h"
#include "frontend/screens/modal_dialog.h"
#include "frontend/session.h"
#include "gui/controls/display/progress_bar_container.h"
#include "gui/controls/owner_events.h"

namespace frontend {
namespace {

namespace own {
inline constexpr uint16_t kOk = 56, kCancel = 57, kEditTitle = 503, kEditPrompt = 504;
}
constexpr int32_t kBandTop = 229, kBandHeight = 350;
constexpr DesignBox kProgressTitle{225, 254, 600, 30}, kProgressText{225, 304, 600, 60},
    kProgressLine{300, 404, 400, 24}, kProgressBar{300, 450, 400, 30};
// Shown at most; a box at 100 % keeps moving through its dots instead.
constexpr uint64_t kMostShownPercent = 99;
constexpr uint8_t kMostDots = 3;

class CProgressDialog : public CModalDialog {
 public:
  explicit CProgressDialog(const DialogContext& context) : CModalDialog(context) {
    if (!root()) return;
    AddBackdrop(kBandTop, kBandHeight);
    title_ = AddCaption(kProgressTitle, style::kTitleFont, u"");
    text_ = AddCaption(kProgressText, style::kTextFont, u"");
    line_ = AddCaption(kProgressLine, style::kTextFont, u"");
    bar_ = new gui::CProgressBarContainer(rows());
    const ScreenGeometry& g = geometry();
    bar_->widget()->SetPosition(g.X(kProgressBar.x), g.Y(kProgressBar.y));
    bar_->widget()->SetSize(g.X(kProgressBar.width), g.Y(kProgressBar.height));
  }
  void SetTexts(const char16_t* title, const char16_t* message) {
    if (title) title_->SetValue(gui::TextValue(title));
    if (message) text_->SetValue(gui::TextValue(message));
  }
  void SetPercent(uint64_t percent) {
    uint32_t shown = uint32_t(std::min<uint64_t>(percent, 100));
    bar_->SetProgress(std::vector<uint8_t>{uint8_t(shown), 0, 0, 0}, 0);
  }
  void SetLine(const std::u16string& line) { line_->SetValue(gui::TextValue(line)); }

 protected:
  void OnEscape() override {}  // the driver ends the box, not a key

 private:
  gui::CCaptionContainer *title_ = nullptr, *text_ = nullptr, *line_ = nullptr;
  gui::CProgressBarContainer* bar_ = nullptr;
};

// The box between the open and the close, and its dots, which carry on from one box to the next.
struct ProgressState {
  std::unique_ptr<CProgressDialog> dialog;
  uint8_t dots = 0;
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

void CloseProgressBox(ProgressState& p, gui::CGuiContext& gui) {
  if (!p.dialog) return;
  p.dialog->Hide();
  p.dialog.reset();
  ShowCursor(gui, p.cursor_was_visible);
  LetSessionDrawPointer(true);
}

}  // namespace

void ReleaseDialogs() {
  ProgressState& p = Progress();
  if (p.dialog) p.dialog->Hide();
  p.dialog.reset();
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
    if (p.dialog) p.dialog->SetTexts(title, message);
    return EFI_UNSUPPORTED;
  }
  // Each call stands on its own: an update from a driver that never opened the box puts it up.
  if (!p.dialog) {
    p.dialog = std::make_unique<CProgressDialog>(context);
    gui::CWidget* cursor = context.gui->compositor().cursor();
    p.cursor_was_visible = cursor && cursor->visible();
    ShowCursor(*context.gui, false);
    LetSessionDrawPointer(false);
  }
  if (!p.dialog->root()) {
    CloseProgressBox(p, *context.gui);
    return EFI_NOT_READY;
  }
  p.dialog->SetTexts(title, message);
  if (state == kProgressUpdate) {
    p.dialog->SetPercent(percent);
    p.dialog->SetLine(ProgressLine(percent, p.dots));
  } else {
    p.dialog->SetPercent(percent);
    p.dialog->SetLine(u"");
  }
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
inline constexpr uint32_t kField = 36870, kOk = 36871, kCancel = 36872;
}
constexpr int32_t kEditBandHeight = 400;
constexpr DesignBox kEditTitle{222, 239, 512, 30}, kEditPrompt{222, 275, 512, 60},
    kEditField{222, 475, 522, 30};
constexpr DesignBox kEditOk{470, 526, 130, 35}, kEditCancel{610, 526, 130, 35};
constexpr int32_t kEditFont = 16;

class CEditBoxDialog : public CModalDialog {
 public:
  CEditBoxDialog(const DialogContext& context, const std::u16string& title, const std::u16string& prompt,
                 uint16_t max_length)
      : CModalDialog(context) {
    if (!root()) return;
    AddBackdrop(kBandTop, kEditBandHeight);
    AddCaption(kEditTitle, style::kTitleFont, title);
    AddCaption(kEditPrompt, style::kTextFont, prompt);
    field_ = AddEditBox(kEditField, kEditFont, gui::ValueType::String, max_length, edit::kField);
    SetInitialFocus(field_);
    AddButton(kEditOk, OwnText(own::kOk), edit::kOk);
    AddButton(kEditCancel, OwnText(own::kCancel), edit::kCancel);
  }
  // The text given, or nothing after Cancel or Esc.
  const std::optional<std::u16string>& text() const { return text_; }

 protected:
  void OnCommitted(uint32_t, std::u16string_view text) override {
    text_ = std::u16string(text);
    End();
  }
  void OnChosen(uint32_t control, uint32_t) override {
    if (control == edit::kOk) text_ = field_->EditText().value_or(field_->CommittedText());
    End();
  }

 private:
  gui::CEditBoxContainer* field_ = nullptr;
  std::optional<std::u16string> text_;
};

}  // namespace

efi::Status ShowEditBoxDialog(efi::HiiHandle package, uint16_t title, uint16_t prompt, char16_t* buffer,
                              size_t max_length) {
  DialogContext context = CurrentDialogContext();
  if (!context.gui || !buffer) return EFI_SUCCESS;
  std::u16string title_text = package ? PackageText(package, title) : OwnText(own::kEditTitle);
  std::u16string prompt_text = package ? PackageText(package, prompt) : OwnText(own::kEditPrompt);
  uint16_t most = uint16_t(std::min<size_t>(max_length, UINT16_MAX));
  CEditBoxDialog dialog(context, title_text, prompt_text, most);
  dialog.Run();
  if (const auto& text = dialog.text()) {
    size_t n = std::min(text->size(), max_length);
    std::copy_n(text->begin(), n, buffer);
    buffer[n] = 0;
  }
  return EFI_SUCCESS;
}

}  // namespace frontend
