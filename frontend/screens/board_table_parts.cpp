#include "frontend/screens/board_table_parts.h"

#include "frontend/tree/item_types.h"

namespace frontend::board_table {

void BindButtonHandlers(GuiItemNode& root) {
  ForEachNode(&root, [](GuiItemNode& node) {
    if (!node.record || node.record->item_type != item_type::kTextButton) return;
    if (StaticItemPayload* payload = node.record->static_payload()) payload->second = payload->handler;
  });
}

std::unique_ptr<GuiItemNode> NewStaticNode(LayoutType layout, uint32_t value_type, uint32_t set_key,
                                           uint32_t item_type, uint32_t string_id, void* context,
                                           std::unique_ptr<StaticItemPayload> payload) {
  auto node = std::make_unique<GuiItemNode>();
  node->layout = layout;
  node->value_type = value_type;
  node->set_key = set_key;
  node->redraw = RedrawLevel::All;
  auto record = std::make_unique<GuiItemRecord>();
  record->tag = ItemTag::Static;
  record->item_type = item_type;
  if (!payload) payload = std::make_unique<StaticItemPayload>();
  payload->string_id = uint16_t(string_id ? string_id : StaticItemPayload::kNoString);
  payload->context = context;
  record->payload = std::move(payload);
  node->record = std::move(record);
  return node;
}

}  // namespace frontend::board_table
