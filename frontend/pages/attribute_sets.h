// The attribute sets of a form page: one dark style for every row, prompt and value control, in design units
// of a 1024 x 768 screen, scaled to the screen when a node's list is built.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "frontend/geometry.h"
#include "gui/toolkit/control/control_container.h"

namespace frontend::pages {

// One attribute of a set: its key, its code and its value (4 bytes; sizes and places in design units).
struct AttributeSetRow {
  uint32_t key;
  uint32_t code;
  uint32_t value;
};

// A node's attribute list: the values, scaled, and the entries that point into them.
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

// Scales a value by its code: places and widths by the horizontal factor, heights and text sizes by the
// vertical one, truncated toward zero; colours, switches and the containers' layout parameters are copied.
uint32_t ScaleAttribute(uint32_t code, uint32_t value, const ScreenGeometry& geometry);
// Whether a list carries the code at all (codes that no control reads get no entry).
bool CarriesAttribute(uint32_t code);

// The rows of `table` with this key that a list carries, scaled, in table order (a later entry wins); empty
// for an unknown key.
void BuildAttributeList(AttributeList& list, std::span<const AttributeSetRow> table, uint32_t key,
                        const ScreenGeometry& geometry);

// The form pages' table.
std::span<const AttributeSetRow> FormPageAttributeSets();

// Design sizes of a form page's rows.
namespace page_metrics {
inline constexpr int32_t kRowWidth = 668, kRowHeight = 34, kTallRowHeight = 52, kStatementHeight = 28,
                         kSeparatorHeight = 12;
inline constexpr int32_t kPromptLeft = 12, kPromptWidth = 372, kValueLeft = 392, kValueWidth = 264;
inline constexpr int32_t kControlHeight = 26, kToggleWidth = 64, kArrowWidth = 16;
inline constexpr int32_t kReadoutLeft = 232, kReadoutWidth = 72;
}  // namespace page_metrics

}  // namespace frontend::pages
