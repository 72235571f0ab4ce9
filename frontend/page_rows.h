// The rows a form page shows, read from the parsed tables at the moment the page is built: each row names its
// question by page and question id, never by the engine's record.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/tree/item_key.h"

namespace frontend {

enum class RowKind : uint32_t { Question = 1, Subtitle = 2, Text = 3, Link = 4 };

struct PageRow {
  RowKind kind;
  ItemKey key;
  std::u16string prompt;
  std::u16string help;
  uint16_t target;  // the page a link opens; kNoTarget otherwise
  static constexpr uint16_t kNoTarget = 0xFFFF;
};

// The visible rows of a page: conditions, rules and markers have none, nor do suppressed questions.
std::vector<PageRow> PageRows(uint16_t page_number);
// A live page's title (its form id when the form set has no strings) and its parent; false when the page
// is gone.
bool PageInfo(uint16_t page_number, std::u16string& title, uint16_t& parent);

}  // namespace frontend
