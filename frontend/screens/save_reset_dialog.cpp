// The Save & reset dialog (the changes of this boot, and Ok saves, records and resets) and the Last
// modified dialog (what the last Save & reset recorded).
#include "frontend/screens/dialog_style.h"
#include "frontend/screens/exit_actions.h"
#include "frontend/screens/exit_steps.h"
#include "frontend/screens/modal_dialog.h"

namespace frontend {
namespace {

namespace id {
inline constexpr uint32_t kList = 40967, kOk = 40968, kCancel = 40969;
}
namespace own {
inline constexpr uint16_t kOk = 56, kCancel = 57, kSaveAndReset = 43, kSaveAndResetQuestion = 45,
                          kLastModified = 505, kLastModifiedHelp = 506, kNoChanges = 519;
}

constexpr int32_t kBandTop = 229, kBandHeight = 410;
constexpr int32_t kColumnLeft = 256, kColumnTop = 239, kColumnWidth = 512;
constexpr DesignBox kTitleBox{kColumnLeft, kColumnTop, kColumnWidth, 30};
constexpr DesignBox kHelpBox{kColumnLeft, kColumnTop + 32, kColumnWidth, 22};
constexpr DesignBox kRuleBox{kColumnLeft, kColumnTop + 60, kColumnWidth, 2};
constexpr DesignBox kListBox{kColumnLeft, kColumnTop + 70, kColumnWidth, 240};
constexpr DesignBox kOkBox{498, 594, 130, 35}, kCancelBox{638, 594, 130, 35};

void Cap(std::vector<std::u16string>& lines) {
  if (lines.size() > kMostListedLines) lines.resize(kMostListedLines);
}

class CChangeListDialog : public CModalDialog {
 public:
  CChangeListDialog(const DialogContext& context, uint16_t title, uint16_t help,
                    std::vector<std::u16string> lines, bool with_ok)
      : CModalDialog(context) {
    if (!root()) return;
    AddBackdrop(kBandTop, kBandHeight);
    AddCaption(kTitleBox, style::kTitleFont, OwnText(title));
    AddCaption(kHelpBox, style::kTextFont, OwnText(help));
    AddPanel(kRuleBox, style::kRule);
    if (lines.empty()) lines.push_back(OwnText(own::kNoChanges));
    Cap(lines);
    AddOptionList(kListBox, lines, id::kList);
    if (with_ok) SetInitialFocus(AddButton(kOkBox, OwnText(own::kOk), id::kOk));
    auto* cancel = AddButton(kCancelBox, OwnText(own::kCancel), id::kCancel);
    if (!with_ok) SetInitialFocus(cancel);
  }
  bool confirmed() const { return confirmed_; }

 protected:
  void OnChosen(uint32_t control, uint32_t) override {
    if (control == id::kList) return;  // a line is only read
    confirmed_ = control == id::kOk;
    End();
  }

 private:
  bool confirmed_ = false;
};

}  // namespace

void ShowSaveAndResetDialog() {
  DialogContext context = CurrentDialogContext();
  if (!context.gui) return;
  // Each opening lists the changes as they are now; Ok records exactly what was listed.
  ChangeLog log = BuildChangeLog();
  for (;;) {
    CChangeListDialog dialog(context, own::kSaveAndReset, own::kSaveAndResetQuestion, log.lines, true);
    dialog.Run();
    if (!dialog.confirmed()) return;
    if (SaveAndReset(log)) return;
    // The save failed and the user was told: the list stays, for another try or Cancel.
    log = BuildChangeLog();
  }
}

void ShowLastModifiedDialog() {
  DialogContext context = CurrentDialogContext();
  if (!context.gui) return;
  CChangeListDialog dialog(context, own::kLastModified, own::kLastModifiedHelp, ReadStoredLog(), false);
  dialog.Run();
}

namespace {
void (*save_steps[kMostSaveSteps])() = {};
}

void AddSaveAndResetStep(void (*step)()) {
  for (auto& slot : save_steps) {
    if (slot == step) return;
    if (!slot) {
      slot = step;
      return;
    }
  }
}

void RunSaveAndResetSteps() {
  for (auto* step : save_steps)
    if (step) step();
}

}  // namespace frontend
