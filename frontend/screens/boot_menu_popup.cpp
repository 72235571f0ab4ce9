// The boot menu popup of the one-page view: the enabled boot items, and the one chosen boots at once. When
// the boot comes back, the screen is as it was and the page is shown again.
#include <algorithm>
#include <optional>
#include <vector>

#include "boot/options/boot_list.h"
#include "boot/post/screen.h"
#include "frontend/board/board_variables.h"
#include "frontend/saved_screen.h"
#include "frontend/screens/date_time_dialog.h"
#include "frontend/screens/dialogs.h"
#include "frontend/screens/modal_dialog.h"
#include "frontend/screens/popup_sets.h"
#include "frontend/tree/item_payloads.h"
#include "frontend/tree/item_types.h"
#include "platform/system.h"
#include "resources/string_ids.h"

namespace frontend {
namespace {

using L = LayoutType;

// The items are named, checked and booted in one numbering: the boot order's.
constexpr boot::ItemOrder kOrder = boot::ItemOrder::BootOrder;
constexpr size_t kMostItems = 255;
constexpr char16_t kNoDeviceTitle[] = u"Boot Menu",
                   kNoDeviceText[] = u"The system cannot find any bootable devices.";

void BootDeviceListCallback(GuiItemRecord& record, const void* request);

namespace id {
inline constexpr uint32_t kRoot = 40960, kTitle = 40964, kList = 40967, kCancel = 40968;
}
namespace set {
inline constexpr uint32_t kRoot = 40969, kBackdrop = 40970, kBand = 40971, kColumn = 40972, kTitle = 40973,
                          kRule = 40974, kList = 40976, kCancel = 40977;
}
constexpr uint32_t kText = uint32_t(gui::ValueType::Text), kListLines = uint32_t(gui::ValueType::OneOfText);

constexpr LayoutRow kRows[] = {
    {nullptr, 0, 0, L::Popup, 0, id::kRoot, set::kRoot},
    {nullptr, 0, 0, L::Picture, id::kRoot, 40961, set::kBackdrop},
    {nullptr, 0, 0, L::Picture, id::kRoot, 40962, set::kBand},
    {nullptr, 0, 0, L::ControlRow, id::kRoot, 40963, set::kColumn},
    {nullptr, uint32_t(StringId::BootMenu), kText, L::Caption, 40963, id::kTitle, set::kTitle},
    {nullptr, 0, 0, L::Separator, 40963, 40965, set::kRule},
    {nullptr, 0, kListLines, L::OptionList, 40963, id::kList, set::kList},
    {&CloseDialog, uint32_t(StringId::DialogCancel), kText, L::PushButton, id::kRoot, id::kCancel,
     set::kCancel},
};

constexpr auto kSets = [] {
  SetTable<100> t;
  style::AddBox(t, set::kRoot, 0, 0, kDesignWidth, style::kPopupRootHeight);
  t.Add(EndSet(set::kRoot));
  style::AddBackdropAndBand(t, set::kBackdrop, set::kBand, 229, 410);
  style::AddBox(t, set::kColumn, 256, 239, 512, 340);
  t.Add(EndSet(set::kColumn));
  style::AddText(t, set::kTitle, 0, 0, 512, 18);
  t.Add(EndSet(set::kTitle));
  style::AddRule(t, set::kRule);
  t.Add(style::ListLook(set::kList, 300)).Add(EndSet(set::kList));
  style::AddPopupButton(t, set::kCancel, 638, 594);
  t.Add(Attr(set::kCancel, gui::attribute::kDisabledText, style::kDisabled)).Add(EndSet(set::kCancel));
  t.Add(kEndOfSets);
  return t;
}();

uint32_t ItemTypeOf(uint32_t row) {
  switch (row) {
    case id::kRoot:
      return item_type::kDialogRoot;
    case id::kList:
      return item_type::kTextList;
    case id::kTitle:
    case id::kCancel:
      return item_type::kDialogText;
    default:
      return 0;
  }
}

class CBootMenuPopup : public CModalDialog {
 public:
  explicit CBootMenuPopup(const DialogContext& context)
      : CModalDialog(context, {kRows, kSets.sets(), &ItemTypeOf}) {
    if (!tree()) return;
    tree()->has_callback = true;
    ForEachNode(tree(), [](GuiItemNode& node) { node.value_kind = uint32_t(gui::ValueKind::OneOf); });
    if (GuiItemNode* list = FindNodeById(tree(), id::kList)) MakeTextList(*list, &BootDeviceListCallback);
    SetOpenFocus(OpenFocus::None);
    CreateWidgets();
  }
  // The boot list's index of every line shown (the disabled items are left out).
  std::vector<size_t> items;
  // The boot list's index of the line chosen.
  std::optional<size_t> chosen;
};

void BootDeviceListCallback(GuiItemRecord& record, const void* request) {
  auto* popup = static_cast<CBootMenuPopup*>(CModalDialog::Of(record));
  if (!popup) return;
  if (!IsFillRequest(request)) {
    uint32_t line = *static_cast<const uint32_t*>(request);
    if (line < popup->items.size()) popup->chosen = popup->items[line];
    return popup->End();
  }
  auto* list = PayloadOf<TextListPayload>(record);
  if (!list) return;
  list->texts.clear();
  popup->items.clear();
  size_t count = std::min<size_t>(boot::CountBootListItems(), kMostItems);
  for (size_t n = 0; n < count; n++) {
    if (boot::IsBootListItemDisabled(n, kOrder, false)) continue;
    const efi::Char16* name = boot::GetBootListItemName(n, kOrder);
    popup->items.push_back(n);
    list->texts.emplace_back(name ? name : u"");
  }
}

bool AnyEnabledItem() {
  size_t count = std::min<size_t>(boot::CountBootListItems(), kMostItems);
  for (size_t n = 0; n < count; n++)
    if (!boot::IsBootListItemDisabled(n, kOrder, false)) return true;
  return false;
}

}  // namespace

void ShowBootMenuPopup() {
  DialogContext context = CurrentDialogContext();
  if (!context.gui) return;
  if (!AnyEnabledItem()) {
    efi::Ignore(GuiMessageBoxTexts(kNoDeviceTitle, kNoDeviceText, kBoxOk, nullptr));
    return;
  }
  std::optional<size_t> chosen;
  {
    CBootMenuPopup popup(context);
    popup.Run();
    chosen = popup.chosen;
  }
  if (!chosen) return;
  // The booted program owns the screen and the pointer while it runs; when the option fails or comes back,
  // the page from which the menu was opened is there again as it was.
  CSavedScreen screen;
  CPointerPause pause(PointerOff::Stop);
  efi::Ignore(boot::LaunchBootListItem(*chosen, kOrder));
}

void BootMenuHotKey(bool on_one_page_view) {
  // The board's switch lets F8 open the boot menu inside setup.
  if (!on_one_page_view || !board::BoardSwitch(board::kBootMenuSwitch)) return;
  ShowBootMenuPopup();
}

}  // namespace frontend
