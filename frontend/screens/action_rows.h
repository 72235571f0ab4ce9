// The entry rows of the front end's item lists (the Setup Tree Map's favourites, the My Favorite tab): one
// action item per entry, naming a setup question by its stable key. The item reports opening the entry
// (Activate, F4, another pointer button) and its right-end action (the icon's zone, Delete); the row runs
// the matching callback of its payload. Lists that need more of an entry derive a larger payload.
#pragma once
#include <cstdint>
#include <memory>

#include "frontend/tree/item_payloads.h"
#include "frontend/tree/item_tree.h"
#include "frontend/tree/item_types.h"

namespace frontend {

// What an action item reports with its commit event.
enum class ActionRowReport : uint32_t { kRightEnd = 0, kOpen = 3 };

struct ActionRowPayload : QuestionReferencePayload {
  // Opening the entry, and its right-end action; either may be null.
  ItemHandler open = nullptr;
  ItemHandler right_end = nullptr;
};

// A row of the list: the payload's question shown in an action item of the set `set_key`, reporting to
// OnActionRow. The caller appends it to its list and applies the list's sets.
std::unique_ptr<GuiItemNode> MakeActionRow(std::unique_ptr<ActionRowPayload> payload, uint32_t set_key);
// The row's payload, or null for a record that is no action row.
ActionRowPayload* ActionRowOf(const GuiItemRecord& record);
// What an action row's item calls: the report (a u32, 3 when absent) picks the callback.
void OnActionRow(GuiItemRecord& record, const void* data);

}  // namespace frontend
