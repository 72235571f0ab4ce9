// The Setup Tree Map as a layout table: the backdrop, the two titles, the tab column, the tree area with its
// button bar (scroll up, scroll down, expand or collapse all), the My Favorite list with its buttons and the
// usage note. The tabs, the tree pages and their questions are added to it at run time.
#pragma once
#include <cstdint>
#include <memory>
#include <span>

#include "frontend/geometry.h"
#include "frontend/tree/item_tree.h"
#include "frontend/tree/layout_table.h"

namespace frontend::tree_map_table {

enum RowId : uint32_t {
  kRoot = 36864,
  kBackdrop = 36865,
  kPicture = 36866,  // the frame's picture and the page's artwork share it
  kTitle = 36868,    // both titles share it
  kTabBox = 36870,
  kTabs = 36871,
  kTreeArea = 36872,
  kFavoriteBox = 36874,
  kFavorites = 36875,
  kTreeBar = 36876,
  kFavoriteBar = 36877,
  kScrollUp = 36878,
  kScrollDown = 36879,
  kExpandAll = 36880,
  kExpandAllText = 36881,
  kButtonBar = 36887,
  kUsageNote = 36888,
  kRecoverDefault = 36889,
  kDeleteAll = 36890,
  kExit = 36891,
  kNoteMark = 36899,
};
// The sets of what the page adds at run time: a tab, a tree page, a favourite, a link that folds open, a
// leaf.
enum SetKey : uint32_t {
  kTabSet = 38920,
  kTreePageSet = 38922,
  kFavoriteSet = 38925,
  kLinkSet = 38942,
  kLeafSet = 38943
};
// The page's own item type: its root.
inline constexpr uint32_t kRootItem = 0x1001C;
// The expand button's pictures (normal, hover, focused): what it offers next.
inline constexpr uint16_t kExpandImages[3] = {522, 523, 524}, kCollapseImages[3] = {525, 526, 527};
inline constexpr uint16_t kScrollUpImages[3] = {531, 532, 533}, kScrollDownImages[3] = {528, 529, 530};

// The row handlers (the page defines them).
void ScrollTreeMapUp(GuiItemRecord& record, const void* data);
void ScrollTreeMapDown(GuiItemRecord& record, const void* data);
void ToggleExpandAll(GuiItemRecord& record, const void* data);
void RecoverDefaultFavorites(GuiItemRecord& record, const void* data);
void DeleteAllFavorites(GuiItemRecord& record, const void* data);
void ReturnToPreviousPage(GuiItemRecord& record, const void* data);

// The page's tree from its table; `context` is every item's payload context.
std::unique_ptr<GuiItemNode> BuildTreeMapPage(const ScreenGeometry& geometry, void* context);
// The page's attribute sets.
std::span<const AttributeSetRow> TreeMapSets();
// The attribute list of a node the page adds, from the set of `key` (one of SetKey).
void ApplyTreeMapSet(GuiItemNode& node, uint32_t key, const ScreenGeometry& geometry);

}  // namespace frontend::tree_map_table
