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
constexpr auto kSets =
    Join(Box(kRootSet, 0, 0, 1024, 786), End(kRootSet),  //
         DimmedScreen(kScreenSet), End(kScreenSet),      //
         Box(kBandSet, 0, 229, 1024, 410), One(kBandSet, code::kBackground, kBand), End(kBandSet),
         Box(kBodySet, 256, 239, 512, 340), End(kBodySet),
         Rows<6>{AttrSigned(kPromptSet, code::kLeft, 0), AttrSigned(kPromptSet, code::kTop, 0),
                 Attr(kPromptSet, code::kWidth, 512), Attr(kPromptSet, code::kAutoHeight, 1),
                 Attr(kPromptSet, code::kFontSize, 18), Attr(kPromptSet, code::kTextColour, kWhite)},
         End(kPromptSet),
         Rows<3>{Attr(kRuleSet, code::kTextColour, kSeparatorGrey), Attr(kRuleSet, code::kWidth, 512),
                 Attr(kRuleSet, code::kHeight, 10)},
         End(kRuleSet), Box(kDrivesSet, 0, 0, 512, 300),
         Rows<20>{AttrSigned(kDrivesSet, code::kHorizontalMargin, 0),
                  Attr(kDrivesSet, code::kListLastParameter, 0),
                  Attr(kDrivesSet, code::kRowSpacing, 300),
                  Attr(kDrivesSet, code::kTextColour, kWhite),
                  Attr(kDrivesSet, code::kBackground, 0),
                  Attr(kDrivesSet, code::kHoverText, kAccent),
                  Attr(kDrivesSet, code::kFocusedText, kAccent),
                  Attr(kDrivesSet, code::kFirstItemColour, kWhite),
                  Attr(kDrivesSet, code::kFirstItemColour + 1, 0),
                  Attr(kDrivesSet, code::kFirstItemColour + 2, kWhite),
                  Attr(kDrivesSet, code::kFirstItemColour + 3, 0x991CECFE),
                  Attr(kDrivesSet, code::kFirstItemColour + 4, kWhite),
                  Attr(kDrivesSet, code::kFirstItemColour + 5, 0x661CECFE),
                  Attr(kDrivesSet, code::kFontSize, 14),
                  Attr(kDrivesSet, code::kCaptionAlign, 0),
                  AttrGuid(kDrivesSet, code::kFontGuid, kTextFont),
                  Attr(kDrivesSet, code::kCaptionLeft, 0),
                  Attr(kDrivesSet, code::kFill, 0),
                  Attr(kDrivesSet, code::kBorder, 0),
                  Attr(kDrivesSet, code::kShadow, 0)},
         End(kDrivesSet), Box(kCancelSet, 638, 594, 130, 35), FramedButton(kCancelSet, 14), End(kCancelSet),
         EndOfSets());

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

std::unique_ptr<GuiItemNode> BuildDriveDialog(const ScreenGeometry& geometry, void* context) {
  std::unique_ptr<GuiItemNode> root = BuildLayoutTree(kRows, kSets, geometry, &ItemTypeOf, context);
  if (!root) return nullptr;
  ForEachNode(root.get(), [](GuiItemNode& node) { node.value_kind = uint32_t(gui::ValueKind::OneOf); });
  // The root hears the keys that no control took; the list asks its callback for its lines and reports the
  // choice to it.
  root->has_callback = true;
  // The item event handler gives the root's keys and its cancel to the second callback.
  if (StaticItemPayload* payload = root->record ? root->record->static_payload() : nullptr)
    payload->handler = payload->second = &DriveDialogKeyHandler;
  if (GuiItemNode* list = FindNodeById(root.get(), kDrives)) BindCallbackList(*list, &SaveScreenshot);
  BindButtonHandlers(*root);
  return root;
}

}  // namespace frontend::drive_dialog
