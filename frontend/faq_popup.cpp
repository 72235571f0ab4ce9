#include "frontend/faq_popup.h"

#include "frontend/screens/board_table_parts.h"
#include "frontend/tree/item_types.h"
#include "frontend/tree/layout_table.h"
#include "gui/toolkit/control/value_types.h"
#include "resources/string_ids.h"

namespace frontend::faq_popup {
namespace {

using namespace board_table;
using L = LayoutType;

enum Set : uint32_t {
  kRootSet = 30774,
  kCardSet = 30775,
  kPanelSet = 30776,
  kEmblemSet = 30777,
  kTextSet = 30778
};

constexpr uint32_t kTextValue = uint32_t(gui::ValueType::Text);
constexpr LayoutRow kRows[] = {
    {nullptr, 0, 0, L::Popup, 0, kRoot, kRootSet},
    {nullptr, 0, 0, L::Picture, kRoot, kCard, kCardSet},
    {nullptr, 0, 0, L::Page, kRoot, kPanel, kPanelSet},
    {nullptr, 0, 0, L::Picture, kPanel, kEmblem, kEmblemSet},
    {nullptr, uint32_t(StringId::PimFaqText), kTextValue, L::Caption, kPanel, kText, kTextSet},
};

// A half-clear white card; the line in black at size 12, as high as its text.
constexpr uint32_t kEmblemImage = 2573, kCardColour = 0x80FFFFFF, kLineSize = 12;
constexpr auto kSets = [] {
  SetTable<40> t;
  AddBox(t, kRootSet, 700, 609, 300, 100);
  t.Add(EndSet(kRootSet));
  AddBox(t, kCardSet, 0, 0, 300, 100);
  t.Add(Attr(kCardSet, code::kBackground, kCardColour)).Add(EndSet(kCardSet));
  AddBox(t, kPanelSet, 0, 0, 300, 100);
  t.Add(Attr(kPanelSet, code::kTrackFocusPath, 1)).Add(EndSet(kPanelSet));
  AddBox(t, kEmblemSet, 10, 10, 81, 81);
  AddPicture(t, kEmblemSet, kEmblemImage);
  t.Add(EndSet(kEmblemSet));
  AddTextBox(t, kTextSet, 101, 10, 190);
  AddFont(t, kTextSet, kLineSize);
  t.Add(Attr(kTextSet, code::kTextColour, kBlack)).Add(EndSet(kTextSet));
  t.Add(kEndOfSets);
  return t;
}();

uint32_t ItemTypeOf(uint32_t id) {
  switch (id) {
    case kRoot:
      return item_type::kDialogRoot;
    case kEmblem:
      return item_type::kTextButton;
    case kText:
      return item_type::kText;
    default:
      return 0;
  }
}

}  // namespace

std::unique_ptr<GuiItemNode> BuildFaqPopup(const ScreenGeometry& geometry, void* context) {
  return BuildLayoutTree(kRows, kSets.sets(), geometry, &ItemTypeOf, context);
}

}  // namespace frontend::faq_popup
