#include "frontend/screens/favorite_items.h"

#include <array>

#include "gui/controls/entry/action_item_container.h"
#include "gui/toolkit/control/control_container.h"
#include "gui/toolkit/control/value_types.h"

namespace frontend {
namespace {

namespace attr = gui::attribute;
constexpr uint32_t kWhite = 0xFFFFFFFF, kFocusedGround = 0x55FFFFFF, kHoverGround = 0x33FFFFFF;
constexpr uint32_t kTextSize = 14;
// The right-end icon: the picture that takes the favourite off the list, and its look under the pointer.
constexpr uint16_t kRemoveIcon = 542, kRemoveIconLit = 543;
// The action item reports this for activating the item; anything else came from its icon.
constexpr uint32_t kActivated = 3;

constexpr AttributeSetRow kSets[] = {
    Attr(kFavoriteItemKey, attr::kWidth, 362),
    Attr(kFavoriteItemKey, attr::kHeight, 23),
    Attr(kFavoriteItemKey, attr::kAutoHeight, 0),
    Attr(kFavoriteItemKey, attr::kAutoSize, 0),
    Attr(kFavoriteItemKey, attr::kFontSize, kTextSize),
    Attr(kFavoriteItemKey, attr::kTextColour, kWhite),
    Attr(kFavoriteItemKey, attr::kFocusedText, kWhite),
    Attr(kFavoriteItemKey, attr::kHoverText, kWhite),
    Attr(kFavoriteItemKey, attr::kFocusedBackground, kFocusedGround),
    Attr(kFavoriteItemKey, attr::kHoverBackground, kHoverGround),
    Attr(kFavoriteItemKey, attr::kActionIcon, kRemoveIcon),
    Attr(kFavoriteItemKey, attr::kActionIconInZone, kRemoveIconLit),
    EndSet(kFavoriteItemKey),
    kEndOfSets,
};

}  // namespace

std::span<const AttributeSetRow> FavoriteItemSets() { return kSets; }

GuiItemNode* AddFavoriteItem(GuiItemNode& column, const board::FavoriteEntry& entry,
                             const ScreenGeometry& geometry, ShowFavoriteQuestion show, void* context) {
  board::FavoriteQuestion question{};
  if (!board::FindFavoriteQuestion(entry, &question)) return nullptr;
  auto payload = std::make_unique<FavoriteItemPayload>();
  payload->question_string = board::PromptOf(*question.control);
  payload->question = {question.page, question.control->question_id, question.position};
  payload->entry = entry;
  payload->column = &column;
  payload->show = show;
  // The action item reports both its activation and its icon as a row event.
  payload->first = payload->second = &OnFavoriteItem;
  payload->context = context;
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
  GuiItemNode* added = node.get();
  AppendChildNode(column, std::move(node));
  ApplyAttributeSets(*added, kSets, geometry);
  return added;
}

size_t AddFavoriteItems(GuiItemNode& column, const ScreenGeometry& geometry, ShowFavoriteQuestion show,
                        void* context) {
  const board::FavoriteList& list = board::Favorites();
  size_t added = 0;
  for (size_t i = 0; i < list.count(); i++)
    if (AddFavoriteItem(column, list.at(i), geometry, show, context)) added++;
  return added;
}

namespace {

// The favourite of an item made here (the column's items and no other question reference).
const FavoriteItemPayload* FavoriteOf(const GuiItemRecord& record) {
  const QuestionReferencePayload* reference = PayloadOf<QuestionReferencePayload>(record);
  if (!reference || reference->first != &OnFavoriteItem) return nullptr;
  return static_cast<const FavoriteItemPayload*>(reference);
}

void TakeOff(GuiItemNode& column, GuiItemNode* item) {
  // The item's widget takes its own parts with it.
  if (gui::CContainer* shown = item->container.get(); shown && shown->widget())
    shown->widget()->RemoveFromParent();
  RemoveChildNode(column, item);
}

}  // namespace

bool RemoveFavoriteItem(GuiItemNode& column, const GuiItemRecord& record, GuiItemNode** next_focus) {
  if (next_focus) *next_focus = nullptr;
  const FavoriteItemPayload* favorite = FavoriteOf(record);
  if (!favorite || !board::Favorites().Remove(favorite->entry)) return false;
  GuiItemNode* item = FindNodeByRecord(&record, &column);
  if (!item || item->parent() != &column) return true;
  if (next_focus) *next_focus = item->previous() ? item->previous() : item->next();
  TakeOff(column, item);
  return true;
}

void RemoveAllFavoriteItems(GuiItemNode& column) {
  board::DeleteAllFavorites();
  while (GuiItemNode* item = column.first_child()) TakeOff(column, item);
}

size_t RecoverFavoriteItems(GuiItemNode& column, const ScreenGeometry& geometry, ShowFavoriteQuestion show,
                            void* context) {
  RemoveAllFavoriteItems(column);
  board::RecoverDefaultFavorites();
  return AddFavoriteItems(column, geometry, show, context);
}

void OnFavoriteItem(GuiItemRecord& record, const void* data) {
  const FavoriteItemPayload* favorite = FavoriteOf(record);
  if (!favorite) return;
  uint32_t reported = data ? *static_cast<const uint32_t*>(data) : kActivated;
  if (reported == kActivated) {
    board::FavoriteQuestion question{};
    if (favorite->show && board::FindFavoriteQuestion(favorite->entry, &question))
      favorite->show(favorite->context, question);
    return;
  }
  if (!favorite->column) return;
  GuiItemNode* next = nullptr;
  GuiItemNode& column = *favorite->column;
  // The record goes with its item: nothing of it is read after this.
  if (!RemoveFavoriteItem(column, record, &next)) return;
  if (next && next->control()) next->control()->RegisterFocus();
}

}  // namespace frontend
