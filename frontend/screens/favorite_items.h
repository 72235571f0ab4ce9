// The My Favorite list as item nodes: one action item per favourite whose question exists, under the list
// column of the Setup Tree Map page, each in the page's favourite item set. An item names its question by
// its stable key (the page and its place there), never by the engine's record. Activating an item goes to
// its question; its right-end icon (or Delete) takes it off the list.
#pragma once
#include <cstdint>

#include "frontend/board/favorites.h"
#include "frontend/geometry.h"
#include "frontend/tree/item_payloads.h"
#include "frontend/tree/item_tree.h"
#include "frontend/tree/item_types.h"

namespace frontend {

struct TreeHost;

// The list column's node and the set of its items.
inline constexpr uint32_t kFavoriteColumnKey = 38924, kFavoriteItemKey = 38925;
inline constexpr uint32_t kFavoriteItemType = item_type::kQuestionReference;

// What the page that holds the column does with its favourites: shows the question of one (`item` is its
// record), and follows a removal (`next` is the item to focus now, null for none). Either may be null.
struct FavoriteHooks {
  void (*show)(void* context, const GuiItemRecord& item, const board::FavoriteQuestion& question) = nullptr;
  void (*removed)(void* context, GuiItemNode* next) = nullptr;
  void* context = nullptr;
};

// What a favourite item carries: its question's prompt (in the question's package) and key, the entry it
// shows, the column it lies in and the page's hooks.
struct FavoriteItemPayload : QuestionReferencePayload {
  board::FavoriteEntry entry{};
  GuiItemNode* column = nullptr;
  FavoriteHooks hooks;
};

// The favourite of a column item's record, or null for any other record.
const FavoriteItemPayload* FavoriteOf(const GuiItemRecord& record);

// Appends an item per favourite of the list whose question exists (in list order) to `column`, each with
// the favourite item set. Entries whose form or question is gone keep their place in the list but get no
// item. Returns how many items were added.
size_t AddFavoriteItems(GuiItemNode& column, const ScreenGeometry& geometry, const FavoriteHooks& hooks = {});
// The same for a column that may be on the screen: each new item gets its widgets when the column has its
// own.
size_t AddFavoriteItemsFromList(TreeHost& host, GuiItemNode& column, const ScreenGeometry& geometry,
                                const FavoriteHooks& hooks = {});
// Appends the item of one entry (when its question exists); the new node, or null.
GuiItemNode* AddFavoriteItem(GuiItemNode& column, const board::FavoriteEntry& entry,
                             const ScreenGeometry& geometry, const FavoriteHooks& hooks = {});
// Takes the entry of an item's record off the list and the item off the column (its widgets with it). The
// item to focus next: the one before it, or the one after it when it was the first; null for none. False
// when the record's entry was not in the list.
bool RemoveFavoriteItem(GuiItemNode& column, const GuiItemRecord& record, GuiItemNode** next_focus);
// "Delete All": the list emptied (and "CheckFavDelAll" 1), every item off the column.
void RemoveAllFavoriteItems(GuiItemNode& column);
// "Recover Default": the default list again (and "CheckFavDelAll" 0), its items on the column.
size_t RecoverFavoriteItems(TreeHost* host, GuiItemNode& column, const ScreenGeometry& geometry,
                            const FavoriteHooks& hooks = {});

// The favourite items' callback: data 3 activates (the question is shown), anything else is the right-end
// icon (the favourite is removed).
void OnFavoriteItem(GuiItemRecord& record, const void* data);

}  // namespace frontend
