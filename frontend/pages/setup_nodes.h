// Setup questions as item nodes: a control row per question, holding its prompt and the value control that
// its control type asks for, and the page look-ups by form id. A node's record names its question by key
// (page, question, place in the page's list), never by the engine's record: the engine may rebuild its
// tables under a built page, and each use finds the question again.
#pragma once
#include <cstdint>

#include "engine/data/setup_data.h"
#include "engine/forms/forms.h"
#include "frontend/tree/item_tree.h"
#include "frontend/tree/item_types.h"
#include "platform/uefi/base.h"

namespace frontend::pages {

// Fills a value node by its question's control type: value type, value kind, layout type, attribute-set key
// and has-callback; a one-of also gets its option vector and redraw level 4. A type that shows no value gets
// layout None.
void MapControlToNode(GuiItemNode& node, const engine::SetupControlRecord& question);
// The record's options: every visible option's string id and value, and the package they belong to (a
// checkbox gets the two fixed ones). Replaces any earlier vector; none is left for a question without
// options.
void BuildOptionVector(GuiItemRecord& record, const engine::SetupControlRecord& question);

// The nodes of one question's row, as AddControlNodes makes them.
struct ControlNodes {
  GuiItemNode* row = nullptr;
  GuiItemNode* prompt = nullptr;
  GuiItemNode* value = nullptr;  // null for a subtitle, a link and any statement without a value
};
// Appends a control row for the question named by `key` to `page`, as a list's element gets it: the row
// (layout 2004, the plain row's key), its prompt (a caption, or a push button for a link) and, unless the
// question is a SUBTITLE or a link, its value node (MapControlToNode; no widget for a type that shows no
// value). Every record is a setup record with the key; the row's record carries `row_callback`.
ControlNodes AddControlNodes(GuiItemNode& page, const ItemKey& key,
                             const engine::SetupControlRecord& question, RowCallback row_callback = nullptr);
// Appends the row of one of a form page's own questions: its row key by kind (statements, clocks, links,
// orders), a push button prompt for a link, a password, an action, an order and a reset button, the board's
// small print on its form 10082, and a value unless the question is a subtitle, a separator, a link or a
// password (whose prompt opens its dialog). `value` is null where there is none.
ControlNodes AddFormRowNodes(GuiItemNode& page, const ItemKey& key,
                             const engine::SetupControlRecord& question, RowCallback row_callback = nullptr);

// The first page with a live package whose form id is `form_id` and whose form set is the board's own (a
// page without a form set entry counts as the board's); null when none. `page_number` (may be null) gets its
// number.
const engine::forms::ParsedPage* FindPageByFormId(uint16_t form_id, uint16_t* page_number = nullptr);
// A form of a given form set.
struct FormKey {
  uint64_t form_id = 0;
  efi::Guid formset{};
};
// The first page with a live package, that form id and that form set (a page without a form set entry
// matches any); null when none.
const engine::forms::ParsedPage* FindPageByFormIdAndGuid(const FormKey& key, uint16_t* page_number = nullptr);

}  // namespace frontend::pages
