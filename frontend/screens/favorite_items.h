// The My Favorite list as item nodes: one action item per favourite whose question exists, under the list
// column of the Setup Tree Map page, each in the favourite item's set. An item names its question by its
// stable key (the page and its place there), never by the engine's record. Activating an item goes to its
// question; its right-end icon takes it off the list.
#pragma once
#include <cstdint>
#include <span>

#include "frontend/board/favorites.h"
#include "frontend/geometry.h"
#include "frontend/tree/item_payloads.h"
#include "frontend/tree/item_tree.h"
#include "frontend/tree/item_types.h"
#include "frontend/tree/layout_table.h"

namespace frontend {

// The list column's node and the set of its items.
inline constexpr uint32_t kFavoriteColumnKey = 38924, kFavoriteItemKey = 38925;
inline constexpr uint32_t kFavoriteItemType = item_type::kQuestionReference;

// What the page that holds the column does when a favourite is chosen: it shows the question.
using ShowFavoriteQuestion = void (*)(void* context, const board::FavoriteQuestion& question);

// What a favourite item carries: its question's prompt (in the question's package) and key, the entry it
// shows, the column it lies in and the page's way to its question.
struct FavoriteItemPayload : QuestionReferencePayload {
  board::FavoriteEntry entry{};
  GuiItemNode* column = nullptr;
  ShowFavoriteQuestion show = nullptr;
};

// The favourite item's set: its size, text and the looks of its right-end icon.
std::span<const AttributeSetRow> FavoriteItemSets();

// Appends an item per favourite of the list whose question exists (in list order) to `column`, and applies
// the item set. Entries whose form or question is gone keep their place in the list but get no item.
// Returns how many items were added.
size_t AddFavoriteItems(GuiItemNode& column, const ScreenGeometry& geometry,
                        ShowFavoriteQuestion show = nullptr, void* context = nullptr);
// Appends the item of one entry (when its question exists); the new node, or null.
GuiItemNode* AddFavoriteItem(GuiItemNode& column, const board::FavoriteEntry& entry,
                             const ScreenGeometry& geometry, ShowFavoriteQuestion show = nullptr,
                             void* context = nullptr);
// Takes the entry of an item's record off the list and the item off the column (its widget with it). The
// item to focus next: the one before it, or the one after it when it was the first; null for none. False
// when the record's entry was not in the list.
bool RemoveFavoriteItem(GuiItemNode& column, const GuiItemRecord& record, GuiItemNode** next_focus);
// "Delete All": the list emptied (and "CheckFavDelAll" 1), every item off the column.
void RemoveAllFavoriteItems(GuiItemNode& column);
// "Recover Default": the default list again (and "CheckFavDelAll" 0), its items on the column.
size_t RecoverFavoriteItems(GuiItemNode& column, const ScreenGeometry& geometry,
                            ShowFavoriteQuestion show = nullptr, void* context = nullptr);

// The favourite items' callback: data 3 activates (the question is shown), anything else is the right-end
// icon (the favourite is removed). Bound by the page that holds the column.
void OnFavoriteItem(GuiItemRecord& record, const void* data);

}  // namespace frontend
