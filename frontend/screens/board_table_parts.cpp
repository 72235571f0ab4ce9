#include "frontend/screens/board_table_parts.h"

#include "frontend/tree/item_types.h"

namespace frontend::board_table {

void BindButtonHandlers(GuiItemNode& root) {
  ForEachNode(&root, [](GuiItemNode& node) {
    if (!node.record || node.record->item_type != item_type::kTextButton) return;
    if (StaticItemPayload* payload = node.record->static_payload()) payload->second = payload->handler;
  });
}

void BindCallbackList(GuiItemNode& list, ItemHandler callback) {
  if (!list.record) return;
  auto payload = std::make_unique<TextListPayload>();
  if (const StaticItemPayload* old = list.record->static_payload()) {
    payload->string_id = old->string_id;
    payload->handler = old->handler;
    payload->context = old->context;
  }
  payload->first = callback;
  payload->refresh = callback;
  list.record->payload = std::move(payload);
  list.has_callback = true;
}

}  // namespace frontend::board_table
