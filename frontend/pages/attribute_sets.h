// A list of 4-byte attributes made in code, for the controls that a screen still sets up by hand.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "gui/toolkit/control/control_container.h"

namespace frontend::pages {

// A control's attribute list: the values, and the entries that point into them.
class AttributeList {
 public:
  AttributeList() = default;
  AttributeList(const AttributeList&) = delete;
  AttributeList& operator=(const AttributeList&) = delete;
  void Append(uint32_t code, uint32_t value);
  std::span<const gui::AttributeEntry> entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }

 private:
  std::vector<std::vector<uint8_t>> values_;  // moving a buffer keeps its bytes in place
  std::vector<gui::AttributeEntry> entries_;
};

}  // namespace frontend::pages
