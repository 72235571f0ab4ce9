// The Setup Tree Map's question tree: the questions of a form in order, links to other forms expanded in
// place. A form already on the path from the tab's form is not followed again, so forms that link to each
// other give a finite tree.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/data/setup_data.h"

namespace frontend::board {

// Link targets that are never expanded.
bool IsExcludedTreeMapForm(uint16_t form_id);

struct TreeMapEntry {
  const engine::SetupControlRecord* control;
  uint32_t depth;     // 0 for the tab form's own questions
  bool expandable;    // a link (drawn with the expand look)
  bool has_children;  // its target was expanded under it
  uint32_t page;      // the page the question is on, and its place in that page's list
  uint32_t position;
};

// Called for each question in tree order; returning false stops the walk.
using TreeMapVisitor = bool (*)(const TreeMapEntry& entry, void* context);

// Walks the questions of `page_index` and, through its links, of the forms below it. Subtitles, texts and
// questions without a prompt are left out. False when the visitor stopped it.
bool WalkTreeMap(uint32_t page_index, TreeMapVisitor visit, void* context);

// The top-level form above a page: the parent walk ends at `root_page`, at a page without parent, or where a
// page would be met a second time. Returns the last page before that end.
uint32_t TopLevelPageOf(uint32_t page_index, uint32_t root_page);

}  // namespace frontend::board
