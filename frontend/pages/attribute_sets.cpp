#include "frontend/pages/attribute_sets.h"

namespace frontend::pages {

void AttributeList::Append(uint32_t attribute, uint32_t value) {
  // Each value has a buffer of its own, which stays where it is as the list grows.
  values_.push_back({uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)});
  entries_.push_back({attribute, values_.back()});
}

}  // namespace frontend::pages
