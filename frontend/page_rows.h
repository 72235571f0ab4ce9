// The rows a form page shows, read from the parsed tables at the moment the page is built: each row names its
// question by page and question id, never by the engine's record.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/item_tree.h"

namespace frontend {

enum class RowKind : uint32_t { Question = 1, Subtitle = 2, Text = 3, Link = 4 };

struct PageRow {
  RowKind kind;
  ItemKey key;
  std::u16string prompt;
  std::u16string help;
};

// The visible rows of a page: conditions, rules and markers have none, nor do suppressed questions.
std::vector<PageRow> PageRows(uint16_t page_number);

}  // namespace frontend
