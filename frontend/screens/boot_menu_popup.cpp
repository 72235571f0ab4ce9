// The boot menu popup of the one-page view: the enabled boot items, and the one chosen boots at once. When
// the boot comes back, the screen is as it was and the page is shown again.
#include <algorithm>
#include <vector>

#include "boot/options/boot_list.h"
#include "boot/post/screen.h"
#include "frontend/board/board_variables.h"
#include "frontend/saved_screen.h"
#include "frontend/screens/date_time_dialog.h"
#include "frontend/screens/dialog_style.h"
#include "frontend/screens/dialogs.h"
#include "frontend/screens/modal_dialog.h"
#include "platform/system.h"

namespace frontend {
namespace {

namespace own {
inline constexpr uint16_t kBootMenu = 502, kCancel = 57;
}
namespace id {
inline constexpr uint32_t kList = 40967, kCancel = 40968;
}
// The items are named, checked and booted in one numbering: the boot order's.
constexpr boot::ItemOrder kOrder = boot::ItemOrder::BootOrder;
constexpr size_t kMostItems = 255;
constexpr char16_t kNoDeviceTitle[] = u"Boot Menu",
                   kNoDeviceText[] = u"The system cannot find any bootable devices.";

constexpr int32_t kBandTop = 229, kBandHeight = 410;
constexpr DesignBox kTitleBox{256, 239, 512, 30}, kRuleBox{256, 273, 512, 2}, kListBox{256, 281, 512, 300};
constexpr DesignBox kCancelBox{638, 594, 130, 35};

class CBootMenuPopup : public CModalDialog {
 public:
  CBootMenuPopup(const DialogContext& context, const std::vector<std::u16string>& names)
      : CModalDialog(context) {
    if (!root()) return;
    AddBackdrop(kBandTop, kBandHeight);
    AddCaption(kTitleBox, style::kTitleFont, OwnText(own::kBootMenu));
    AddPanel(kRuleBox, style::kRule);
    SetInitialFocus(AddOptionList(kListBox, names, id::kList));
    AddButton(kCancelBox, OwnText(own::kCancel), id::kCancel);
  }
  // The line chosen, or -1.
  int32_t chosen() const { return chosen_; }

 protected:
  void OnChosen(uint32_t control, uint32_t index) override {
    if (control == id::kList) chosen_ = int32_t(index);
    End();
  }

 private:
  int32_t chosen_ = -1;
};

}  // namespace

void ShowBootMenuPopup() {
  DialogContext context = CurrentDialogContext();
  if (!context.gui) return;
  size_t count = std::min<size_t>(boot::CountBootListItems(), kMostItems);
  std::vector<size_t> items;
  std::vector<std::u16string> names;
  for (size_t n = 0; n < count; n++) {
    if (boot::IsBootListItemDisabled(n, kOrder, false)) continue;
    const efi::Char16* name = boot::GetBootListItemName(n, kOrder);
    items.push_back(n);
    names.emplace_back(name ? name : u"");
  }
  if (items.empty()) {
    efi::Ignore(GuiMessageBoxTexts(kNoDeviceTitle, kNoDeviceText, kBoxOk, nullptr));
    return;
  }
  int32_t chosen;
  {
    CBootMenuPopup popup(context, names);
    popup.Run();
    chosen = popup.chosen();
  }
  if (chosen < 0 || size_t(chosen) >= items.size()) return;
  // The booted program owns the screen and the pointer while it runs; when the option fails or comes back,
  // the page from which the menu was opened is there again as it was.
  CSavedScreen screen;
  CPointerPause pause;
  efi::Status status = boot::LaunchBootListItem(items[size_t(chosen)], kOrder);
  (void)status;
}

void BootMenuHotKey(bool on_one_page_view) {
  // The board's switch lets F8 open the boot menu inside setup.
  if (!on_one_page_view || !board::BoardSwitch(board::kBootMenuSwitch)) return;
  ShowBootMenuPopup();
}

}  // namespace frontend
