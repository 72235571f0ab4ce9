// An attribute list for the controls that a screen builds in code, with every value held as a 32-bit word.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "gui/toolkit/control/control_container.h"

namespace frontend {

class AttributeList {
 public:
  AttributeList(std::initializer_list<std::pair<uint32_t, uint32_t>> items) {
    for (const auto& [id, value] : items) Add(id, value);
  }
  void Add(uint32_t id, uint32_t value) {
    ids_.push_back(id);
    values_.push_back(value);
  }
  std::vector<gui::AttributeEntry> Entries() const {
    std::vector<gui::AttributeEntry> entries;
    for (size_t i = 0; i < ids_.size(); i++)
      entries.push_back({ids_[i], {reinterpret_cast<const uint8_t*>(&values_[i]), sizeof(uint32_t)}});
    return entries;
  }
  void ApplyTo(gui::CControlContainer& control) const {
    std::vector<gui::AttributeEntry> entries = Entries();
    control.ApplyAttributes(entries);
  }

 private:
  std::vector<uint32_t> ids_;
  std::vector<uint32_t> values_;
};

}  // namespace frontend
