// What the frame reads of a page at the moment it shows it: its title and its parent, from the parsed tables;
// a page is named by its number, never by the engine's record.
#pragma once
#include <cstdint>
#include <string>

namespace frontend {

// A live page's title (its form id when the form set has no strings) and its parent; false when the page
// is gone.
bool PageInfo(uint16_t page_number, std::u16string& title, uint16_t& parent);

}  // namespace frontend
