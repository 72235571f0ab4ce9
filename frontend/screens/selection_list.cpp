// The selection list: a title, a subtitle and the caller's items, of which one is picked. It serves the post
// interface's select-from-list operation during a setup session.
#include <vector>

#include "frontend/screens/dialog_style.h"
#include "frontend/screens/dialogs.h"
#include "frontend/screens/modal_dialog.h"

namespace frontend {
namespace {

namespace id {
inline constexpr uint32_t kList = 21, kOk = 22, kCancel = 23;
}
namespace own {
inline constexpr uint16_t kOk = 56, kCancel = 57, kErrorTitle = 71, kNoValidFile = 176;
}
// Items that cannot be chosen, and the string id that marks one.
constexpr bool Unselectable(textui::ListItemKind kind) {
  return kind == textui::ListItemKind::TrailingHotKey || kind == textui::ListItemKind::TrailingEnd;
}
constexpr uint16_t kUnselectableString = 1;

constexpr int32_t kBandTop = 229, kBandHeight = 440, kLeft = 256, kWidth = 512;
constexpr DesignBox kTitleBox{kLeft, 239, kWidth, 30}, kSubtitleBox{kLeft, 269, kWidth, 22};
constexpr DesignBox kRuleBox{kLeft, 295, kWidth, 2}, kListBox{kLeft, 301, kWidth, 300};
constexpr DesignBox kOkBox{kLeft + 240, 616, 130, 35}, kCancelBox{kLeft + 380, 616, 130, 35};

class CSelectionList : public CModalDialog {
 public:
  CSelectionList(const DialogContext& context, const std::u16string& title, const std::u16string& subtitle,
                 const std::vector<std::u16string>& lines, uint16_t initial = 0)
      : CModalDialog(context) {
    SetKeyboardUse(KeyboardUse::None);
    if (!root()) return;
    AddBackdrop(kBandTop, kBandHeight);
    AddCaption(kTitleBox, style::kTitleFont, title);
    AddCaption(kSubtitleBox, style::kTextFont, subtitle);
    AddPanel(kRuleBox, style::kRule);
    gui::COptionListContainer* list = AddOptionList(kListBox, lines, id::kList);
    // The list opens on the line the caller names (the current choice), highlighted.
    if (list && initial < lines.size()) {
      list->SetValue({uint8_t(initial), uint8_t(initial >> 8)});
      list->HighlightSelected();
    }
    SetInitialFocus(list);
    AddButton(kOkBox, OwnText(own::kOk), id::kOk);
    AddButton(kCancelBox, OwnText(own::kCancel), id::kCancel);
  }
  bool confirmed() const { return confirmed_; }
  uint16_t chosen() const { return chosen_; }

 protected:
  void OnChosen(uint32_t control, uint32_t index) override {
    // Only a line picks; both buttons close the list without a choice.
    if (control == id::kList) chosen_ = uint16_t(index), confirmed_ = true;
    End();
  }

 private:
  bool confirmed_ = false;
  uint16_t chosen_ = 0;
};

}  // namespace

efi::Status GuiSelectFromList(efi::HiiHandle package, uint16_t title, uint16_t subtitle,
                              textui::ListItem* items, uint16_t count, uint16_t* index) {
  if (!items || !index) return EFI_INVALID_PARAMETER;
  // The shown order: the selectable items as the caller gave them; the others are never shown.
  std::vector<uint16_t> shown;
  for (uint16_t i = 0; i < count; i++) {
    if (items[i].string_id == kUnselectableString && !Unselectable(items[i].kind))
      items[i].kind = textui::ListItemKind::TrailingHotKey;
    if (!Unselectable(items[i].kind)) shown.push_back(i);
  }
  *index = 0;
  DialogContext context = CurrentDialogContext();
  if (!context.gui) return EFI_UNSUPPORTED;
  if (shown.empty()) {
    GuiMessageBox({own::kErrorTitle, own::kNoValidFile}, kBoxOk);
    return EFI_UNSUPPORTED;
  }
  std::vector<std::u16string> lines;
  for (uint16_t i : shown) lines.push_back(PackageText(package, items[i].string_id));
  CSelectionList list(context, PackageText(package, title), PackageText(package, subtitle), lines);
  list.Run();
  // Items with the same text id are the same choice: the first of them is reported.
  uint16_t picked = list.chosen() < shown.size() ? shown[list.chosen()] : shown.front();
  *index = picked;
  for (uint16_t i = 0; i < count; i++)
    if (items[i].string_id == items[picked].string_id) {
      *index = i;
      break;
    }
  return list.confirmed() ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

efi::Status GuiSelectFromList(efi::HiiHandle package, uint16_t title, uint16_t subtitle,
                              const uint16_t* items, uint16_t count, uint16_t* index) {
  if (!items || !index) return EFI_INVALID_PARAMETER;
  std::vector<textui::ListItem> records(count);
  for (uint16_t i = 0; i < count; i++) records[i].string_id = items[i];
  return GuiSelectFromList(package, title, subtitle, records.data(), count, index);
}

efi::Status GuiSelectFromTexts(const std::u16string& title, const std::u16string& subtitle,
                               const std::vector<std::u16string>& lines, uint16_t* index, uint16_t initial) {
  if (lines.empty() || !index) return EFI_INVALID_PARAMETER;
  *index = 0;
  DialogContext context = CurrentDialogContext();
  if (!context.gui) return EFI_UNSUPPORTED;
  CSelectionList list(context, title, subtitle, lines, initial);
  list.Run();
  if (!list.confirmed() || list.chosen() >= lines.size()) return EFI_UNSUPPORTED;
  *index = list.chosen();
  return EFI_SUCCESS;
}

}  // namespace frontend
