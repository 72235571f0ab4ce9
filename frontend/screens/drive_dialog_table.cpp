/*
 * Holds the drive dialog as constant data, an array of layout rows and a table of attribute sets,
 * and adds to the built tree what the tables do not carry. Each row names its parent, its own id
 * and a set key, and the sets are filled in at compile time under the same keys. DriveDialogTable
 * hands out both together with the item type function; CompleteDriveDialog needs the finished
 * tree, because it searches nodes by id and writes into their records.
 */
#include "frontend/screens/drive_dialog_table.h"

#include "frontend/screens/board_table_parts.h"
#include "frontend/tree/item_types.h"
#include "gui/toolkit/control/value_types.h"
#include "resources/string_ids.h"

namespace frontend::drive_dialog {
namespace {

using namespace board_table;
using L = LayoutType;
constexpr uint32_t kText = uint32_t(gui::ValueType::Text), kChoice = uint32_t(gui::ValueType::OneOfText);
constexpr uint32_t S(StringId id) { return uint32_t(id); }

enum SetKey : uint32_t {
  kRootSet = 40970,
  kScreenSet = 40971,
  kBandSet = 40972,
  kBodySet = 40973,
  kPromptSet = 40974,
  kRuleSet = 40976,
  kDrivesSet = 40977,
  kCancelSet = 40979,
};

// Each parent stands before the rows that name it. The screen and band rows share one id, so only
// their set keys tell them apart.
constexpr LayoutRow kRows[] = {
    {nullptr, 0, 0, L::Popup, 0, kRoot, kRootSet},
    {nullptr, 0, 0, L::Picture, kRoot, kBackdrop, kScreenSet},
    {nullptr, 0, 0, L::Picture, kRoot, kBackdrop, kBandSet},
    {nullptr, 0, 0, L::ControlRow, kRoot, kBody, kBodySet},
    {nullptr, S(StringId::SelectUsbDrive), kText, L::Caption, kBody, kPrompt, kPromptSet},
    {nullptr, 0, 0, L::Separator, kBody, kRule, kRuleSet},
    {nullptr, 0, kChoice, L::OptionList, kBody, kDrives, kDrivesSet},
    {&CancelDriveDialog, S(StringId::DialogCancel), kText, L::PushButton, kRoot, kCancel, kCancelSet},
};

// The popup reaches 18 units below the screen, as the dialog always has.
constexpr auto kSets = [] {
  // A set's attributes go in before its EndSet, and the end mark of the whole table comes last.
  SetTable<96> t;
  AddBox(t, kRootSet, 0, 0, kDesignWidth, kPopupRootHeight);
  t.Add(EndSet(kRootSet));
  AddBackdropAndBand(t, kScreenSet, kBandSet, 229, 410);
  AddBox(t, kBodySet, 256, 239, 512, 340);
  t.Add(EndSet(kBodySet));
  AddText(t, kPromptSet, 0, 0, 512, 18);
  t.Add(EndSet(kPromptSet));
  AddRule(t, kRuleSet);
  t.Add(style::ListLook(kDrivesSet, 300)).Add(EndSet(kDrivesSet));
  AddPopupButton(t, kCancelSet, 638, 594);
  t.Add(Attr(kCancelSet, code::kDisabledText, kDisabledGrey)).Add(EndSet(kCancelSet));
  t.Add(kEndOfSets);
  return t;
}();

// The backdrop, band, body and rule rows get type 0.
uint32_t ItemTypeOf(uint32_t row) {
  switch (row) {
    case kRoot:
      return kRootItem;
    case kPrompt:
      return item_type::kText;
    case kDrives:
      return item_type::kTextListToo;
    case kCancel:
      return item_type::kTextButton;
    default:
      return 0;
  }
}

}  // namespace

DialogTable DriveDialogTable() { return {kRows, kSets.sets(), &ItemTypeOf}; }

void CompleteDriveDialog(GuiItemNode& root) {
  ForEachNode(&root, [](GuiItemNode& node) { node.value_kind = uint32_t(gui::ValueKind::OneOf); });
  // The root hears the keys that no control took; the list asks its callback for its lines and reports the
  // choice to it. The item event handler gives the root's keys and its cancel to the second callback.
  root.has_callback = true;
  // A root without a record or static payload simply keeps no key handler.
  if (StaticItemPayload* payload = root.record ? root.record->static_payload() : nullptr)
    payload->handler = payload->second = &DriveDialogKeyHandler;
  if (GuiItemNode* list = FindNodeById(&root, kDrives)) MakeTextList(*list, &SaveScreenshot);
  BindButtonHandlers(root);
}

}  // namespace frontend::drive_dialog
