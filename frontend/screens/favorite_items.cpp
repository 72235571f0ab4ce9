/*
 * Turns the stored favourites into action items under a column node and takes them off again. Each
 * item's payload carries its entry, its column and the caller's hooks, with OnFavoriteItem as the
 * callback. A report from an item arrives there and either shows the question or removes the
 * favourite from both the store and the tree, then tells the caller through a hook. Nodes can be
 * built without widgets, or with them when a tree host is given and the column is already on
 * screen.
 */
#include "frontend/screens/favorite_items.h"

#include <cstring>
#include <memory>

#include "frontend/screens/tree_map_table.h"
#include "frontend/tree/widget_factory.h"
#include "gui/toolkit/control/value_types.h"

namespace frontend {
namespace {

// The action item reports this for activating the item; anything else came from its icon.
constexpr uint32_t kActivated = 3;

}  // namespace

// The callback pointer is the type mark: the downcast holds only while every payload whose first
// callback is OnFavoriteItem really is a FavoriteItemPayload.
const FavoriteItemPayload* FavoriteOf(const GuiItemRecord& record) {
  const QuestionReferencePayload* reference = PayloadOf<QuestionReferencePayload>(record);
  if (!reference || reference->first != &OnFavoriteItem) return nullptr;
  return static_cast<const FavoriteItemPayload*>(reference);
}

// Returns null and leaves the column unchanged when the entry leads to no question.
GuiItemNode* AddFavoriteItem(GuiItemNode& column, const board::FavoriteEntry& entry,
                             const ScreenGeometry& geometry, const FavoriteHooks& hooks) {
  board::FavoriteQuestion question{};
  if (!board::FindFavoriteQuestion(entry, &question)) return nullptr;
  auto payload = std::make_unique<FavoriteItemPayload>();
  payload->question_string = board::PromptOf(*question.control);
  payload->question = {question.page, question.control->question_id, question.position};
  payload->entry = entry;
  payload->column = &column;
  payload->hooks = hooks;
  // The event handler hands the action item's report (activation or icon) to the first callback.
  payload->first = payload->second = &OnFavoriteItem;
  payload->context = hooks.context;
  auto record = std::make_unique<GuiItemRecord>();
  record->tag = ItemTag::Static;
  record->item_type = kFavoriteItemType;
  record->payload = std::move(payload);
  auto node = std::make_unique<GuiItemNode>();
  node->record = std::move(record);
  node->layout = LayoutType::ActionItem;
  node->value_type = uint32_t(gui::ValueType::Text);
  node->has_callback = true;
  node->set_key = kFavoriteItemKey;
  node->redraw = RedrawLevel::All;
  // Taken before the move below, which leaves `node` empty.
  GuiItemNode* added = node.get();
  AppendChildNode(column, std::move(node));
  tree_map_table::ApplyTreeMapSet(*added, kFavoriteItemKey, geometry);
  return added;
}

// Builds nodes only, and counts the items made: three favourites of which one finds no question
// give 2.
size_t AddFavoriteItems(GuiItemNode& column, const ScreenGeometry& geometry, const FavoriteHooks& hooks) {
  const board::FavoriteList& list = board::Favorites();
  size_t added = 0;
  for (size_t i = 0; i < list.count(); i++)
    if (AddFavoriteItem(column, list.at(i), geometry, hooks)) added++;
  return added;
}

size_t AddFavoriteItemsFromList(TreeHost& host, GuiItemNode& column, const ScreenGeometry& geometry,
                                const FavoriteHooks& hooks) {
  const board::FavoriteList& list = board::Favorites();
  size_t added = 0;
  for (size_t i = 0; i < list.count(); i++) {
    GuiItemNode* item = AddFavoriteItem(column, list.at(i), geometry, hooks);
    if (!item) continue;
    added++;
    // A column without a container gets its nodes but no widgets, and they still count as added.
    if (!column.container) continue;
    CreateTreeWidgets(host, *item);
    InitTreeWidgets(host, *item, BindStage::Bind);
    InitTreeWidgets(host, *item, BindStage::Fill);
  }
  return added;
}

namespace {

void TakeOff(GuiItemNode& column, GuiItemNode* item) {
  // Its widgets leave the screen and its controls the event handler before the node goes.
  DetachTreeWidgets(*item);
  (void)RemoveChildNode(column, item);
}

}  // namespace

// False means the record is no favourite or the store did not remove it, and the tree is
// untouched. True with a null `next_focus` can also mean that the store gave the entry up but no
// direct child of the column matched.
bool RemoveFavoriteItem(GuiItemNode& column, const GuiItemRecord& record, GuiItemNode** next_focus) {
  if (next_focus) *next_focus = nullptr;
  const FavoriteItemPayload* favorite = FavoriteOf(record);
  if (!favorite || !board::Favorites().Remove(favorite->entry)) return false;
  GuiItemNode* item = FindNodeByRecord(&record, &column);
  if (!item || item->parent() != &column) return true;
  // Read while the item is still linked to its siblings. In A, B, C, removing B gives A and
  // removing A gives B; removing a lone item gives null.
  if (next_focus) *next_focus = item->previous() ? item->previous() : item->next();
  TakeOff(column, item);
  return true;
}

// Takes off every child, whatever its type, so the column must hold nothing but favourites.
void RemoveAllFavoriteItems(GuiItemNode& column) {
  board::DeleteAllFavorites();
  while (GuiItemNode* item = column.first_child()) TakeOff(column, item);
}

size_t RecoverFavoriteItems(TreeHost* host, GuiItemNode& column, const ScreenGeometry& geometry,
                            const FavoriteHooks& hooks) {
  // Clearing comes first, as it would also wipe the defaults once they were recovered.
  RemoveAllFavoriteItems(column);
  board::RecoverDefaultFavorites();
  return host ? AddFavoriteItemsFromList(*host, column, geometry, hooks)
              : AddFavoriteItems(column, geometry, hooks);
}

void OnFavoriteItem(GuiItemRecord& record, const void* data) {
  const FavoriteItemPayload* favorite = FavoriteOf(record);
  if (!favorite) return;
  uint32_t reported = kActivated;
  // Null data counts as an activation; otherwise it must point to at least four readable bytes,
  // which the copy takes at any alignment.
  if (data) std::memcpy(&reported, data, sizeof(reported));
  if (reported == kActivated) {
    board::FavoriteQuestion question{};
    // The question is looked up again at each activation, so an entry that no longer leads to one
    // does nothing.
    if (favorite->hooks.show && board::FindFavoriteQuestion(favorite->entry, &question))
      favorite->hooks.show(favorite->hooks.context, record, question);
    return;
  }
  if (!favorite->column) return;
  // The record goes with its item: what is needed of it is taken first.
  FavoriteHooks hooks = favorite->hooks;
  GuiItemNode* next = nullptr;
  if (!RemoveFavoriteItem(*favorite->column, record, &next)) return;
  // `favorite` and `record` may be gone by now, so only the copied hooks are used.
  if (hooks.removed) hooks.removed(hooks.context, next);
}

}  // namespace frontend
