// The message box: the confirm dialog run modally. Each call builds its own box, so a box opened while
// another runs (a screenshot over a question) answers only itself.
#include "engine/core/debug_print.h"
#include "engine/core/format.h"
#include "frontend/screens/dialog_style.h"
#include "frontend/screens/dialogs.h"
#include "frontend/screens/modal_dialog.h"
#include "gui/controls/owner_events.h"

namespace frontend {
namespace {

namespace id {
inline constexpr uint32_t kOk = 67, kCancel = 68;
}
namespace own {
inline constexpr uint16_t kOk = 56, kCancel = 57, kYes = 58, kNo = 59;
}

constexpr int32_t kBandTop = 229, kBandHeight = 350;
constexpr DesignBox kTitleBox{225, 239, 600, 34}, kMessageBox{225, 279, 600, 240};
constexpr DesignBox kOkBox{520, 534, 130, 35}, kCancelBox{660, 534, 130, 35};
// A box with one button has it where the pair's left one would be, moved towards the middle.
constexpr int32_t kSingleButtonLeft = 480;
constexpr uint64_t kMsPerSecond = 1000;
// Room for "Ok (255)" in any language's button text.
constexpr size_t kCountdownChars = 48;

class CMessageBox : public CModalDialog {
 public:
  // `seconds` > 0: an Ok box that also closes by itself that long after it came up, its button counting down.
  CMessageBox(const DialogContext& context, std::u16string_view title, std::u16string_view message,
              uint8_t type, uint32_t seconds = 0)
      : CModalDialog(context) {
    SetKeyboardUse(KeyboardUse::None);
    if (!root()) return;
    AddBackdrop(kBandTop, kBandHeight);
    AddCaption(kTitleBox, style::kTitleFont, title);
    AddCaption(kMessageBox, style::kTextFont, message);
    if (type == kBoxOk) {
      DesignBox ok = kOkBox;
      ok.x = kSingleButtonLeft;
      ok_ = AddButton(ok, OwnText(own::kOk), id::kOk);
      if (seconds) {
        deadline_ms_ = gui().application().clock().NowMs() + uint64_t(seconds) * kMsPerSecond;
        ShowSecondsLeft(seconds);
      }
      return;
    }
    bool yes_no = type == kBoxYesNo;
    AddButton(kOkBox, OwnText(yes_no ? own::kYes : own::kOk), id::kOk);
    AddButton(kCancelBox, OwnText(yes_no ? own::kNo : own::kCancel), id::kCancel);
  }
  uint8_t result() const { return result_; }

 protected:
  void OnChosen(uint32_t button, uint32_t) override {
    result_ = button == id::kOk ? kBoxConfirmed : kBoxDeclined;
    End();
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
  void ShowSecondsLeft(uint32_t seconds) {
    if (!ok_ || seconds == shown_seconds_) return;
    shown_seconds_ = seconds;
    std::u16string label = OwnText(own::kOk);
    char16_t text[kCountdownChars];
    engine::FormatWideSized(text, sizeof(text), u"%s (%d)", label.c_str(), int(seconds));
    ok_->SetValue(gui::TextValue(text));
  }

  uint8_t result_ = kBoxDeclined;  // Esc, the time-out and a session that quits leave it declined
  gui::CPushButtonContainer* ok_ = nullptr;
  uint64_t deadline_ms_ = 0;  // 0: no time-out
  uint32_t shown_seconds_ = 0;
};

uint8_t RunMessageBox(std::u16string_view title, std::u16string_view message, uint8_t type,
                      uint32_t seconds = 0) {
  DialogContext context = CurrentDialogContext();
  if (!context.gui) return kBoxDeclined;
  CMessageBox box(context, title, message, type, seconds);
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

uint8_t GuiMessageBox(ConfirmMessagePair pair, uint8_t type) {
  return RunMessageBox(OwnText(pair.title), OwnText(pair.message), type);
}

efi::Status GuiMessageBoxIdText(uint16_t title, const char16_t* message, uint8_t type, uint8_t* out) {
  return Answer(RunMessageBox(OwnText(title), Text(message), type), out);
}

efi::Status GuiMessageBoxTimed(uint16_t title, const char16_t* message, uint32_t seconds) {
  return Answer(RunMessageBox(OwnText(title), Text(message), kBoxOk, seconds), nullptr);
}

efi::Status GuiMessageBoxIds(uint16_t title, uint16_t message, uint8_t type, uint8_t* out) {
  return Answer(GuiMessageBox({title, message}, type), out);
}

efi::Status GuiMessageBoxTexts(const char16_t* title, const char16_t* message, uint8_t type, uint8_t* out) {
  return Answer(RunMessageBox(Text(title), Text(message), type), out);
}

}  // namespace frontend
