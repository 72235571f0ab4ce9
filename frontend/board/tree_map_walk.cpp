/*
 * Walks linked setup forms depth first, handing each question to a visitor, and separately climbs
 * parent links to find the form just under a root. The walk's state lives on the stack for one
 * call, and its list of open pages is what stops link cycles. The entry given to the visitor is a
 * local, so a visitor must copy what it wants to keep.
 */
#include "frontend/board/tree_map_walk.h"

#include "engine/forms/forms.h"
#include "frontend/board/favorites.h"

namespace frontend::board {
namespace {

constexpr uint16_t kExcludedForms[] = {10025, 10022, 10023, 10024, 10038, 10081, 10258, 10027, 10028};
// IsExcludedTreeMapForm returns false for this form; only the walk itself refuses to follow it.
constexpr uint16_t kNeverBuiltForm = 10005;
// The deepest chain of forms the walk follows; the forms' own links end far sooner.
constexpr size_t kMaxDepth = 64;

using engine::forms::ControlType;

struct Walk {
  TreeMapVisitor visit;
  void* context;
  uint32_t path[kMaxDepth];
  size_t depth = 0;

  bool OnPath(uint32_t page) const {
    for (size_t i = 0; i < depth; i++)
      if (path[i] == page) return true;
    return false;
  }

  bool Page(uint32_t page_index) {
    const engine::forms::ParsedPage* page = engine::forms::Page(page_index);
    // A page that cannot be walked counts as finished, because false is reserved for a visitor
    // that stopped.
    if (!page || !page->controls || depth >= kMaxDepth) return true;
    path[depth++] = page_index;
    bool go_on = true;
    for (uint32_t i = 0; go_on && i < page->record.control_count; i++) {
      const engine::SetupControlRecord* c = page->controls[i];
      if (!c || IsListQuestion(*c)) continue;
      auto type = ControlType(c->control_type & engine::forms::kControlTypeMask);
      if (type == ControlType::Subtitle || type == ControlType::Text || type == ControlType(2)) continue;
      if (!PromptOf(*c)) continue;
      TreeMapEntry entry{c, uint32_t(depth - 1), type == ControlType::Ref, false, page_index, i};
      const engine::forms::ParsedPage* target = entry.expandable ? engine::forms::Page(c->ref_page) : nullptr;
      uint16_t target_form = target ? target->record.form_id : 0;
      bool follow = target && c->ref_page != page_index && !OnPath(c->ref_page) && target_form &&
                    target_form != kNeverBuiltForm && !IsExcludedTreeMapForm(target_form);
      entry.has_children = follow;
      go_on = visit(entry, context) && (!follow || Page(c->ref_page));
    }
    // Taking the page off the path lets another link elsewhere in the tree expand the same form
    // again.
    depth--;
    return go_on;
  }
};

}  // namespace

bool IsExcludedTreeMapForm(uint16_t form_id) {
  for (uint16_t id : kExcludedForms)
    if (id == form_id) return true;
  return false;
}

bool WalkTreeMap(uint32_t page_index, TreeMapVisitor visit, void* context) {
  Walk walk{visit, context, {}};
  return walk.Page(page_index);
}

// With root 1 and parents 9 to 5 to 1, page 9 gives 5. The seen list ends a parent loop.
uint32_t TopLevelPageOf(uint32_t page_index, uint32_t root_page) {
  uint32_t seen[kMaxDepth];
  size_t count = 0;
  uint32_t current = page_index;
  while (count < kMaxDepth) {
    seen[count++] = current;
    const engine::forms::ParsedPage* page = engine::forms::Page(current);
    if (!page) return current;
    uint32_t parent = page->record.parent_page;
    if (parent == root_page || parent == 0) return current;
    for (size_t i = 0; i < count; i++)
      if (seen[i] == parent) return current;
    current = parent;
  }
  return current;
}

}  // namespace frontend::board
