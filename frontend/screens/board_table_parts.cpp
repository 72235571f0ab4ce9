#include "frontend/screens/board_table_parts.h"

#include "frontend/tree/item_types.h"

namespace frontend::board_table {

void BindButtonHandlers(GuiItemNode& root) {
  ForEachNode(&root, [](GuiItemNode& node) {
    if (!node.record || node.record->item_type != item_type::kTextButton) return;
    if (StaticItemPayload* payload = node.record->static_payload()) payload->second = payload->handler;
  });
}

}  // namespace frontend::board_table
