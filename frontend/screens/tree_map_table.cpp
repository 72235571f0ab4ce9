#include "frontend/screens/tree_map_table.h"

#include <iterator>

#include "frontend/screens/board_table_parts.h"
#include "frontend/tree/item_types.h"
#include "gui/toolkit/control/value_types.h"
#include "resources/string_ids.h"

namespace frontend::tree_map_table {
namespace {

using namespace board_table;
using L = LayoutType;
constexpr uint32_t kText = uint32_t(gui::ValueType::Text);
constexpr uint32_t S(StringId id) { return uint32_t(id); }
constexpr uint32_t kNoteGrey = 0xFFB5B5B6, kFocusPathAccent = 0x801CECFE;

enum RowSet : uint32_t {
  kRootSet = 38912,
  kBackdropSet = 38913,
  kFrameSet = 38914,
  kArtworkSet = 38915,
  kTreeTitleSet = 38916,
  kFavoriteTitleSet = 38917,
  kTabBoxSet = 38918,
  kTabsSet = 38919,
  kTreeAreaSet = 38921,
  kFavoriteBoxSet = 38923,
  kFavoritesSet = 38924,
  kTreeBarSet = 38926,
  kFavoriteBarSet = 38927,
  kScrollUpSet = 38928,
  kScrollDownSet = 38929,
  kExpandAllSet = 38930,
  kExpandAllTextSet = 38931,
  kButtonBarSet = 38937,
  kUsageNoteSet = 38938,
  kRecoverDefaultSet = 38939,
  kDeleteAllSet = 38940,
  kExitSet = 38941,
  kNoteMarkSet = 38944,
};

constexpr LayoutRow kRows[] = {
    {nullptr, 0, 0, L::Page, 0, kRoot, kRootSet},
    {nullptr, 0, 0, L::Picture, kRoot, kBackdrop, kBackdropSet},
    {nullptr, 0, 0, L::Picture, kRoot, kPicture, kFrameSet},
    {nullptr, 0, 0, L::Picture, kRoot, kPicture, kArtworkSet},
    {nullptr, S(StringId::SetupTreeMap), kText, L::Caption, kRoot, kTitle, kTreeTitleSet},
    {nullptr, S(StringId::MyFavoriteShortcut), kText, L::Caption, kRoot, kTitle, kFavoriteTitleSet},
    {nullptr, 0, 0, L::Page, kRoot, kTabBox, kTabBoxSet},
    {nullptr, 0, 0, L::VerticalList, kTabBox, kTabs, kTabsSet},
    {nullptr, 0, 0, L::Page, kRoot, kTreeArea, kTreeAreaSet},
    {nullptr, 0, 0, L::Page, kRoot, kTreeBar, kTreeBarSet},
    {&ScrollTreeMapUp, 0, 0, L::PushButton, kTreeBar, kScrollUp, kScrollUpSet},
    {&ScrollTreeMapDown, 0, 0, L::PushButton, kTreeBar, kScrollDown, kScrollDownSet},
    {&ToggleExpandAll, 0, 0, L::PushButton, kTreeBar, kExpandAll, kExpandAllSet},
    {nullptr, S(StringId::ExpandAll), kText, L::Caption, kTreeBar, kExpandAllText, kExpandAllTextSet},
    {nullptr, 0, 0, L::Page, kRoot, kFavoriteBox, kFavoriteBoxSet},
    {nullptr, 0, 0, L::VerticalList, kFavoriteBox, kFavorites, kFavoritesSet},
    {nullptr, 0, 0, L::Page, kRoot, kFavoriteBar, kFavoriteBarSet},
    {nullptr, 0, 0, L::Page, kRoot, kButtonBar, kButtonBarSet},
    {&RecoverDefaultFavorites, S(StringId::RecoverDefault), kText, L::PushButton, kButtonBar, kRecoverDefault,
     kRecoverDefaultSet},
    {&DeleteAllFavorites, S(StringId::DeleteAll), kText, L::PushButton, kButtonBar, kDeleteAll,
     kDeleteAllSet},
    {&ReturnToPreviousPage, S(StringId::ExitEsc), kText, L::PushButton, kButtonBar, kExit, kExitSet},
    {nullptr, 0, 0, L::Picture, kRoot, kNoteMark, kNoteMarkSet},
    {nullptr, S(StringId::TreeMapUsage), kText, L::Caption, kRoot, kUsageNote, kUsageNoteSet},
};
static_assert(std::size(kRows) == 23);

// A white title of the default font in bold size 18, as wide and tall as its text.
constexpr Rows<8> Title(uint32_t key, int32_t x, int32_t y) {
  return Join(At(key, x, y),
              Rows<4>{Attr(key, code::kAutoWidth, 1), Attr(key, code::kAutoHeight, 1),
                      Attr(key, code::kFontSize, 18), Attr(key, code::kTextColour, kWhite)},
              Rows<1>{AttrGuid(key, code::kFontGuid, kTextFont)}, End(key));
}
// A small picture button of the tree's bar: its picture for the normal, hover and focused looks.
constexpr Rows<8> IconButton(uint32_t key, int32_t x, uint16_t normal, uint16_t hover, uint16_t focused) {
  return Join(Box(key, x, 3, 24, 24), Picture(key, normal),
              Rows<2>{Attr(key, code::kImageHover, hover), Attr(key, code::kImageFocused, focused)});
}
// The row of a tree question: 445 wide, no margins, the fold marks, white text of size 14.
constexpr Rows<15> TreeRow(uint32_t key, bool expandable) {
  return Join(
      Rows<14>{Attr(key, code::kWidth, 445), Attr(key, code::kAutoHeight, 1),
               Attr(key, code::kFirstLayoutParameter + 2, 0), Attr(key, code::kFirstLayoutParameter + 3, 0),
               Attr(key, code::kFirstLayoutParameter + 4, 0), Attr(key, code::kFirstLayoutParameter + 5, 0),
               Attr(key, gui::CTreeNodeContainer::kExpandedIcon, 512),
               Attr(key, gui::CTreeNodeContainer::kCollapsedIcon, 513),
               Attr(key, gui::CTreeNodeContainer::kSpareIcon, 514),
               Attr(key, gui::CTreeNodeContainer::kHoverIcon, 540),
               Attr(key, gui::CTreeNodeContainer::kHoverZoneIcon, 541), Attr(key, code::kFontSize, 14),
               Attr(key, code::kTextColour, kWhite),
               Attr(key, gui::CTreeNodeContainer::kExpandableAttribute, expandable ? 1 : 0)},
      End(key));
}

constexpr auto kSets = Join(
    Box(kRootSet, 0, 0, 1024, 768), One(kRootSet, code::kPageNavigation, 8), End(kRootSet),
    DimmedScreen(kBackdropSet), End(kBackdropSet),  //
    Box(kFrameSet, 0, 54, 1024, 649), Picture(kFrameSet, 1288), End(kFrameSet),
    Box(kArtworkSet, 0, 0, 1024, 768), Picture(kArtworkSet, 515), End(kArtworkSet),
    Title(kTreeTitleSet, 14, 82), Title(kFavoriteTitleSet, 624, 82),  //
    Box(kTabBoxSet, 15, 108, 127, 550), End(kTabBoxSet),              //
    Box(kTabsSet, 2, 2, 123, 546), One(kTabsSet, code::kTrackFocusPath, 1), End(kTabsSet),
    Box(kTreeAreaSet, 143, 108, 469, 516), End(kTreeAreaSet),  //
    Box(kTreeBarSet, 143, 626, 469, 31), End(kTreeBarSet),     //
    IconButton(kScrollUpSet, 9, 531, 532, 533), End(kScrollUpSet),
    IconButton(kScrollDownSet, 48, 528, 529, 530), End(kScrollDownSet),
    Rows<3>{Attr(kExpandAllSet, code::kCaptionAlign, 1), Attr(kExpandAllSet, code::kCaptionVerticalAlign, 1),
            Attr(kExpandAllSet, code::kTextColour, kWhite)},
    IconButton(kExpandAllSet, 90, kExpandImages[0], kExpandImages[1], kExpandImages[2]), End(kExpandAllSet),
    Join(TextBox(kExpandAllTextSet, 118, 3, 220),
         Rows<4>{Attr(kExpandAllTextSet, code::kFontSize, 12),
                 Attr(kExpandAllTextSet, code::kTextColour, kWhite),
                 Attr(kExpandAllTextSet, code::kCaptionVerticalAlign, 1),
                 Attr(kExpandAllTextSet, code::kCaptionAlign, 0)},
         End(kExpandAllTextSet)),
    Box(kFavoriteBoxSet, 624, 108, 382, 357), End(kFavoriteBoxSet),  //
    Box(kFavoritesSet, 5, 2, 372, 353), End(kFavoritesSet),          //
    Box(kFavoriteBarSet, 624, 466, 382, 32), End(kFavoriteBarSet),   //
    Box(kButtonBarSet, 623, 624, 384, 34), End(kButtonBarSet),       //
    Box(kRecoverDefaultSet, 0, 0, 126, 35), FramedButton(kRecoverDefaultSet, 14), End(kRecoverDefaultSet),
    Box(kDeleteAllSet, 129, 0, 126, 35), FramedButton(kDeleteAllSet, 14), End(kDeleteAllSet),
    Box(kExitSet, 258, 0, 126, 35), FramedButton(kExitSet, 14), End(kExitSet),  //
    Box(kNoteMarkSet, 623, 515, 26, 26), Picture(kNoteMarkSet, 6), End(kNoteMarkSet),
    Join(TextBox(kUsageNoteSet, 657, 516, 349), Font(kUsageNoteSet, 14),
         One(kUsageNoteSet, code::kTextColour, kNoteGrey), End(kUsageNoteSet)),
    // What the page adds at run time.
    Join(Rows<4>{Attr(kTabSet, code::kWidth, 123), Attr(kTabSet, code::kHeight, 23),
                 Attr(kTabSet, code::kAutoHeight, 0), Attr(kTabSet, code::kAutoSize, 0)},
         Rows<5>{Attr(kTabSet, code::kFontSize, 14), Attr(kTabSet, code::kTextColour, kWhite),
                 Attr(kTabSet, code::kFocusedText, kAccent), Attr(kTabSet, code::kHoverText, kAccent),
                 Attr(kTabSet, code::kFocusPathText, kFocusPathAccent)},
         End(kTabSet)),
    Box(kTreePageSet, 5, 2, 459, 512), End(kTreePageSet),  //
    TreeRow(kLinkSet, true), TreeRow(kLeafSet, false), EndOfSets());

uint32_t ItemTypeOf(uint32_t row) {
  switch (row) {
    case kRoot:
      return kRootItem;
    case kScrollUp:
    case kScrollDown:
    case kExpandAll:
    case kRecoverDefault:
    case kDeleteAll:
    case kExit:
      return item_type::kTextButton;
    case kTitle:
    case kExpandAllText:
    case kUsageNote:
      return item_type::kText;
    default:
      return 0;
  }
}

void Nothing(GuiItemRecord&, const void*) {}

}  // namespace

std::unique_ptr<GuiItemNode> BuildTreeMapPage(const ScreenGeometry& geometry, void* context) {
  std::unique_ptr<GuiItemNode> root = BuildLayoutTree(kRows, kSets, geometry, &ItemTypeOf, context);
  if (!root) return nullptr;
  // The root reports its events, to no effect: they stop there.
  root->has_callback = true;
  if (StaticItemPayload* payload = root->record ? root->record->static_payload() : nullptr)
    payload->handler = payload->second = &Nothing;
  BindButtonHandlers(*root);
  return root;
}

void ApplyTreeMapSet(GuiItemNode& node, uint32_t key, const ScreenGeometry& geometry) {
  node.set_key = key;
  ApplyAttributeSets(node, kSets, geometry);
}

}  // namespace frontend::tree_map_table
