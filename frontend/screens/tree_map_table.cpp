/*
 * Lays out the fixed part of the page from two constant tables and builds its node tree. The row
 * table says which items exist, under which parent and with which handler; the set table, filled
 * at compile time, gives the key of each row its place, pictures and text look. BuildTreeMapPage
 * joins the two, mutes the root's events and then binds the buttons. Tabs, tree pages, tree rows
 * and favourites have sets here but no rows, so ApplyTreeMapSet dresses such a node once it has
 * been made. Nothing here changes at run time.
 */
#include "frontend/screens/tree_map_table.h"

#include <iterator>

#include "frontend/screens/board_table_parts.h"
#include "frontend/tree/item_types.h"
#include "gui/controls/entry/action_item_container.h"
#include "gui/toolkit/control/value_types.h"
#include "resources/string_ids.h"

namespace frontend::tree_map_table {
namespace {

using namespace board_table;
using L = LayoutType;
constexpr uint32_t kText = uint32_t(gui::ValueType::Text);
constexpr uint32_t S(StringId id) { return uint32_t(id); }
// Colours carry their opacity in the top byte: the grey is opaque (0xFF), the accent about half
// (0x80 is 128 of 255).
constexpr uint32_t kNoteGrey = 0xFFB5B5B6, kFocusPathAccent = 0x801CECFE;
// The package of the hover look's icon (icon slots follow the five looks' picture slots).
constexpr uint32_t kHoverIconGuid = 379;

// Keys that tie a row to its attribute set. Each one is used by exactly one row and has one closed
// set in kSets, so a new row needs a key, a row and a set together.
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

// Fields in order: handler, text, kind of the text value, layout type, parent's id, own id, set
// key. A parent stands above the rows that name it. kPicture and kTitle each serve two rows, so
// those ids alone do not single out an item; the set key does.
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
// Adding or dropping a row stops the build until this count is changed too.
static_assert(std::size(kRows) == 23);

// A white title of the default font in bold size 18, as wide and tall as its text.
template <size_t N>
constexpr void AddTitle(SetTable<N>& t, uint32_t key, int32_t x, int32_t y) {
  AddAt(t, key, x, y);
  t.Add(Attr(key, code::kAutoWidth, 1)).Add(Attr(key, code::kAutoHeight, 1));
  t.Add(Attr(key, code::kFontSize, 18)).Add(Attr(key, code::kTextColour, kWhite));
  t.Add(AttrGuid(key, code::kFontGuid, kTextFont)).Add(EndSet(key));
}
// A small picture button of the tree's bar: its picture for the normal, hover and focused looks.
template <size_t N>
constexpr void AddIconButton(SetTable<N>& t, uint32_t key, uint32_t x, const uint16_t (&images)[3]) {
  // Leaves the set open, unlike AddTitle and AddPlain: the caller may add more attributes and must
  // then add EndSet itself.
  AddBox(t, key, x, 3, 24, 24);
  AddPicture(t, key, images[0]);
  t.Add(Attr(key, code::kImageHover, images[1])).Add(Attr(key, code::kImageFocused, images[2]));
}
// The row of a tree question: 445 wide, no margins, the fold marks, white text of size 14.
template <size_t N>
constexpr void AddTreeRow(SetTable<N>& t, uint32_t key, bool expandable) {
  // Links and plain questions share this whole look, fold marks included; only the expandable
  // attribute at the end tells them apart.
  t.Add(Attr(key, code::kWidth, 445)).Add(Attr(key, code::kAutoHeight, 1));
  // Parameters 2 to 5 are the four margins, each set to 0.
  for (uint32_t margin = 2; margin <= 5; margin++) t.Add(Attr(key, code::kFirstLayoutParameter + margin, 0));
  // The fold marks and the add mark are pictures of the program's package.
  t.Add(AttrGuid(key, code::kFirstImageGuid, kImagePackage));
  t.Add(Attr(key, gui::CTreeNodeContainer::kExpandedIcon, 512))
      .Add(Attr(key, gui::CTreeNodeContainer::kCollapsedIcon, 513))
      .Add(Attr(key, gui::CTreeNodeContainer::kSpareIcon, 514))
      .Add(Attr(key, gui::CTreeNodeContainer::kHoverIcon, 540))
      .Add(Attr(key, gui::CTreeNodeContainer::kHoverZoneIcon, 541));
  t.Add(Attr(key, code::kFontSize, 14)).Add(Attr(key, code::kTextColour, kWhite));
  t.Add(Attr(key, gui::CTreeNodeContainer::kExpandableAttribute, expandable ? 1 : 0)).Add(EndSet(key));
}
// A box with nothing more, or with one picture of the program's package.
template <size_t N>
constexpr void AddPlain(SetTable<N>& t, uint32_t key, uint32_t x, uint32_t y, uint32_t w, uint32_t h,
                        uint32_t image = 0) {
  AddBox(t, key, x, y, w, h);
  // An image of 0 means no picture, so picture number 0 cannot be asked for through this helper.
  if (image) AddPicture(t, key, image);
  t.Add(EndSet(key));
}
// One button of the bar at the bottom right; the callers differ only in key and x, and the set is
// closed here.
template <size_t N>
constexpr void AddListButton(SetTable<N>& t, uint32_t key, uint32_t x) {
  AddBox(t, key, x, 0, 126, 35);
  AddFramedButton(t, key, 14);
  t.Add(EndSet(key));
}

// Places are relative to the parent's box. The scroll-up button at 9, 3 lies in the tree's bar at
// 143, 626, so it shows at 152, 629 of the 1024 by 768 page. Moving a box therefore moves
// everything under it. The attributes of one key stay together and end with its EndSet before the
// next key starts; the keys themselves are not in rising order.
constexpr auto kSets = [] {
  SetTable<320> t;
  AddBox(t, kRootSet, 0, 0, 1024, 768);
  t.Add(Attr(kRootSet, code::kPageNavigation, 8)).Add(EndSet(kRootSet));
  AddDimmedScreen(t, kBackdropSet);
  t.Add(EndSet(kBackdropSet));
  AddPlain(t, kFrameSet, 0, 54, 1024, 649, 1288);
  AddPlain(t, kArtworkSet, 0, 0, 1024, 768, 515);
  AddTitle(t, kTreeTitleSet, 14, 82);
  AddTitle(t, kFavoriteTitleSet, 624, 82);
  AddPlain(t, kTabBoxSet, 15, 108, 127, 550);
  // Inset by 2 on each side of its box: 127 - 4 = 123 wide and 550 - 4 = 546 tall. Resize the two
  // together.
  AddBox(t, kTabsSet, 2, 2, 123, 546);
  // Goes with the kFocusPathText colour that the tab buttons' set gives further down.
  t.Add(Attr(kTabsSet, code::kTrackFocusPath, 1)).Add(EndSet(kTabsSet));
  AddPlain(t, kTreeAreaSet, 143, 108, 469, 516);
  AddPlain(t, kTreeBarSet, 143, 626, 469, 31);
  AddIconButton(t, kScrollUpSet, 9, kScrollUpImages);
  t.Add(EndSet(kScrollUpSet));
  AddIconButton(t, kScrollDownSet, 48, kScrollDownImages);
  t.Add(EndSet(kScrollDownSet));
  // The set is begun here and carried on by AddIconButton with the same key, so its EndSet has to
  // wait until after that call.
  t.Add(Attr(kExpandAllSet, code::kCaptionAlign, 1)).Add(Attr(kExpandAllSet, code::kCaptionVerticalAlign, 1));
  t.Add(Attr(kExpandAllSet, code::kTextColour, kWhite));
  AddIconButton(t, kExpandAllSet, 90, kExpandImages);
  t.Add(EndSet(kExpandAllSet));
  // The button has no text of its own; this separate caption stands 4 to its right, as the button
  // ends at 90 + 24 = 114.
  AddTextBox(t, kExpandAllTextSet, 118, 3, 220);
  t.Add(Attr(kExpandAllTextSet, code::kFontSize, 12)).Add(Attr(kExpandAllTextSet, code::kTextColour, kWhite));
  t.Add(Attr(kExpandAllTextSet, code::kCaptionVerticalAlign, 1))
      .Add(Attr(kExpandAllTextSet, code::kCaptionAlign, 0))
      .Add(EndSet(kExpandAllTextSet));
  AddPlain(t, kFavoriteBoxSet, 624, 108, 382, 357);
  AddPlain(t, kFavoritesSet, 5, 2, 372, 353);
  AddPlain(t, kFavoriteBarSet, 624, 466, 382, 32);
  AddPlain(t, kButtonBarSet, 623, 624, 384, 34);
  // The three buttons fill the 384 wide bar: each is 126 wide with a gap of 3, so they start at 0,
  // 129 and 258, and the last ends at 384.
  AddListButton(t, kRecoverDefaultSet, 0);
  AddListButton(t, kDeleteAllSet, 129);
  AddListButton(t, kExitSet, 258);
  AddPlain(t, kNoteMarkSet, 623, 515, 26, 26, 6);
  AddTextBox(t, kUsageNoteSet, 657, 516, 349);
  AddFont(t, kUsageNoteSet, 14);
  t.Add(Attr(kUsageNoteSet, code::kTextColour, kNoteGrey)).Add(EndSet(kUsageNoteSet));
  // What the page adds at run time.
  t.Add(Attr(kTabSet, code::kWidth, 123)).Add(Attr(kTabSet, code::kHeight, 23));
  t.Add(Attr(kTabSet, code::kAutoHeight, 0)).Add(Attr(kTabSet, code::kAutoSize, 0));
  t.Add(Attr(kTabSet, code::kFontSize, 14)).Add(Attr(kTabSet, code::kTextColour, kWhite));
  t.Add(Attr(kTabSet, code::kFocusedText, kAccent)).Add(Attr(kTabSet, code::kHoverText, kAccent));
  t.Add(Attr(kTabSet, code::kFocusPathText, kFocusPathAccent)).Add(EndSet(kTabSet));
  // Fits the 469 by 516 tree area with 5 free at the sides and 2 above and below; the 445 wide
  // tree rows leave 14 of its 459.
  AddPlain(t, kTreePageSet, 5, 2, 459, 512);
  // A favourite of the list column: white text on a lit ground when focused or under the pointer, the
  // right-end icon that takes it off the list.
  t.Add(Attr(kFavoriteSet, code::kWidth, 362)).Add(Attr(kFavoriteSet, code::kHeight, 23));
  t.Add(Attr(kFavoriteSet, code::kAutoHeight, 0)).Add(Attr(kFavoriteSet, code::kAutoSize, 0));
  t.Add(Attr(kFavoriteSet, code::kFontSize, 14)).Add(Attr(kFavoriteSet, code::kTextColour, kWhite));
  t.Add(Attr(kFavoriteSet, code::kFocusedText, kWhite)).Add(Attr(kFavoriteSet, code::kHoverText, kWhite));
  // White at a third of full opacity when focused (0x55 is 85 of 255) and at a fifth under the
  // pointer (0x33 is 51), so focus stands out more.
  t.Add(Attr(kFavoriteSet, code::kFocusedBackground, 0x55FFFFFF))
      .Add(Attr(kFavoriteSet, code::kHoverBackground, 0x33FFFFFF));
  t.Add(Attr(kFavoriteSet, gui::attribute::kActionIcon, 542))
      .Add(Attr(kFavoriteSet, gui::attribute::kActionIconInZone, 543));
  // The remove mark is a picture of the program's package, named by the hover icon's slot.
  t.Add(AttrGuid(kFavoriteSet, kHoverIconGuid, kImagePackage));
  t.Add(EndSet(kFavoriteSet));
  AddTreeRow(t, kLinkSet, true);
  AddTreeRow(t, kLeafSet, false);
  // Marks the end of the whole table, so new sets go above it.
  t.Add(kEndOfSets);
  return t;
}();

// Chooses by the row's id, not its layout type. A new button or caption has to be listed here as
// well, or it falls through to 0 like the boxes, lists and pictures.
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

// Stands in as a handler that can be called but does nothing.
void Nothing(GuiItemRecord&, const void*) {}

}  // namespace

// The caller owns the returned tree; null comes back when the layout tree could not be built.
// `context` is handed on to the tree builder untouched.
std::unique_ptr<GuiItemNode> BuildTreeMapPage(const ScreenGeometry& geometry, void* context) {
  std::unique_ptr<GuiItemNode> root = BuildLayoutTree(kRows, kSets.sets(), geometry, &ItemTypeOf, context);
  if (!root) return nullptr;
  // The root reports its events, to no effect: they stop there.
  root->has_callback = true;
  // A root without a record or static payload is left as built, so its handlers are replaced only
  // when there is a place to put them.
  if (StaticItemPayload* payload = root->record ? root->record->static_payload() : nullptr)
    payload->handler = payload->second = &Nothing;
  BindButtonHandlers(*root);
  return root;
}

// A view into the constant table, not a copy; it stays valid for the whole run.
std::span<const AttributeSetRow> TreeMapSets() { return kSets.sets(); }

// Meant for nodes without a row in the table, with keys such as kTabSet or kFavoriteSet.
void ApplyTreeMapSet(GuiItemNode& node, uint32_t key, const ScreenGeometry& geometry) {
  // Must come first: the call below is not given the key, so the node itself has to carry it.
  node.set_key = key;
  ApplyAttributeSets(node, kSets.sets(), geometry);
}

}  // namespace frontend::tree_map_table
