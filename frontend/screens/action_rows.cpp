#include "frontend/screens/action_rows.h"

#include <cstring>

#include "gui/toolkit/control/value_types.h"

namespace frontend {

std::unique_ptr<GuiItemNode> MakeActionRow(std::unique_ptr<ActionRowPayload> payload, uint32_t set_key) {
  // The event handler hands a question reference's commit to its first callback.
  payload->first = &OnActionRow;
  auto record = std::make_unique<GuiItemRecord>();
  record->tag = ItemTag::Static;
  record->item_type = item_type::kQuestionReference;
  record->payload = std::move(payload);
  auto node = std::make_unique<GuiItemNode>();
  node->record = std::move(record);
  node->layout = LayoutType::ActionItem;
  node->value_type = uint32_t(gui::ValueType::Text);
  node->has_callback = true;
  node->set_key = set_key;
  node->redraw = RedrawLevel::All;
  return node;
}

ActionRowPayload* ActionRowOf(const GuiItemRecord& record) {
  QuestionReferencePayload* reference = PayloadOf<QuestionReferencePayload>(record);
  if (!reference || reference->first != &OnActionRow) return nullptr;
  return static_cast<ActionRowPayload*>(reference);
}

void OnActionRow(GuiItemRecord& record, const void* data) {
  ActionRowPayload* row = ActionRowOf(record);
  if (!row) return;
  uint32_t report = uint32_t(ActionRowReport::kOpen);
  if (data) std::memcpy(&report, data, sizeof(report));
  ItemHandler callback = report == uint32_t(ActionRowReport::kOpen) ? row->open : row->right_end;
  // The callback may take the row off its list: nothing of the record is read after it.
  if (callback) callback(record, data);
}

}  // namespace frontend
