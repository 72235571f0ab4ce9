// Static layout tables. A static screen is declared as a table of layout rows and the attribute sets its
// rows name; every screen builder turns its table into item nodes by the same rule (BuildLayoutTree), and
// attribute lists are built from the sets with the values scaled to the screen.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "frontend/geometry.h"
#include "frontend/tree/item_tree.h"
#include "platform/uefi/base.h"

namespace frontend {

// One row of a layout table, as it lies in the program's data (32 bytes, little-endian).
struct LayoutRow {
  ItemHandler handler;  // called when the item is activated; null for none
  uint32_t string_id;   // a string of the program's own package; 0 for none
  uint32_t value_type;  // 0 for none
  LayoutType layout;
  uint32_t parent;  // 0 for the root row
  uint32_t id;      // unique within the table; 0 marks an empty row
  uint32_t set_key;
};
static_assert(sizeof(LayoutRow) == 32);
static_assert(offsetof(LayoutRow, string_id) == 8 && offsetof(LayoutRow, value_type) == 12 &&
              offsetof(LayoutRow, layout) == 16 && offsetof(LayoutRow, parent) == 20 &&
              offsetof(LayoutRow, id) == 24 && offsetof(LayoutRow, set_key) == 28);

// One attribute of a set (24 bytes). A set is its rows with the same key, ended by a row whose code is 0;
// the table ends at a row whose key is 0. Bytes beyond the value are zero.
struct AttributeSetRow {
  uint32_t key;
  uint32_t code;
  std::array<uint8_t, 16> value;
};
static_assert(sizeof(AttributeSetRow) == 24);
static_assert(offsetof(AttributeSetRow, code) == 4 && offsetof(AttributeSetRow, value) == 8);

// Rows of a set, written as data: a 32-bit value, a 16- or 8-bit value, a byte, a GUID, or raw bytes.
constexpr AttributeSetRow Attr(uint32_t key, uint32_t code, uint32_t value) {
  return {key, code, {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)}};
}
constexpr AttributeSetRow AttrSigned(uint32_t key, uint32_t code, int32_t value) {
  return Attr(key, code, uint32_t(value));
}
constexpr AttributeSetRow AttrU64(uint32_t key, uint32_t code, uint64_t value) {
  AttributeSetRow row{key, code, {}};
  for (size_t i = 0; i < 8; i++) row.value[i] = uint8_t(value >> (8 * i));
  return row;
}
constexpr AttributeSetRow AttrGuid(uint32_t key, uint32_t code, const efi::Guid& guid) {
  AttributeSetRow row{key, code, {}};
  for (size_t i = 0; i < 4; i++) row.value[i] = uint8_t(guid.data1 >> (8 * i));
  row.value[4] = uint8_t(guid.data2);
  row.value[5] = uint8_t(guid.data2 >> 8);
  row.value[6] = uint8_t(guid.data3);
  row.value[7] = uint8_t(guid.data3 >> 8);
  for (size_t i = 0; i < 8; i++) row.value[8 + i] = guid.data4[i];
  return row;
}
// Ends the set of `key`.
constexpr AttributeSetRow EndSet(uint32_t key) { return {key, 0, {}}; }
// Ends the table.
inline constexpr AttributeSetRow kEndOfSets{0, 0, {}};

// An attribute-set table written as data from several runs of rows (a screen's own sets and the looks it
// shares with other screens), joined in order at compile time.
template <size_t N>
struct SetTable {
  std::array<AttributeSetRow, N> rows{};
  size_t count = 0;
  constexpr SetTable& Add(const AttributeSetRow& row) {
    rows[count++] = row;
    return *this;
  }
  template <size_t M>
  constexpr SetTable& Add(const std::array<AttributeSetRow, M>& run) {
    for (const AttributeSetRow& row : run) rows[count++] = row;
    return *this;
  }
  constexpr std::span<const AttributeSetRow> sets() const { return {rows.data(), count}; }
};

// How many bytes of a row's value a code keeps, and how it is scaled; codes that are not listed get no entry.
enum class AttributeScale : uint8_t {
  Drop,
  Horizontal,
  Vertical,
  HorizontalUnsigned,
  VerticalUnsigned,
  Copy
};
struct AttributeRule {
  uint8_t length;  // 0: the code gets no entry
  AttributeScale scale;
};
AttributeRule RuleOf(uint32_t code);
// The value of a code as an entry holds it: scaled codes read as a signed or unsigned 32-bit integer,
// converted to float, multiplied by the factor and truncated toward zero.
uint32_t ScaleAttributeValue(uint32_t code, uint32_t value, const ScreenGeometry& geometry);

// Appends one entry with a copy of `value`.
void AppendAttribute(AttributeList& list, uint32_t code, std::span<const uint8_t> value);
// Rebuilds `list` from the set that starts at `first` (up to the row whose code is 0 or the table's end).
void BuildAttributeList(AttributeList& list, std::span<const AttributeSetRow> first,
                        const ScreenGeometry& geometry);
// For `root` and every node below it, in pre-order: redraw level 4, and the node's list rebuilt from the
// first set whose key is the node's (a node whose key no set has keeps its list).
void ApplyAttributeSets(GuiItemNode& root, std::span<const AttributeSetRow> sets,
                        const ScreenGeometry& geometry);

// The item type a screen gives the item of a row, by the row's id (0 for none).
using ItemTypeOf = uint32_t (*)(uint32_t row_id);

// Builds a screen's tree from `rows` (up to the first empty row) and its attribute sets: one node per row,
// each with a static record whose payload holds the row's string id and handler and `context`; a row with a
// handler gets has-callback; the row whose parent is 0 is the root, the others are appended to their parent
// in row order. Rows whose parent is not in the table are dropped. Null for a table without a root.
std::unique_ptr<GuiItemNode> BuildLayoutTree(std::span<const LayoutRow> rows,
                                             std::span<const AttributeSetRow> sets,
                                             const ScreenGeometry& geometry, ItemTypeOf item_type_of,
                                             void* context = nullptr);

// Deletes the rows with these ids from a table before it is built: each following row moves up one place and
// the freed last slot is zero-filled; `count` becomes the number of rows before the first empty one.
// EFI_UNSUPPORTED for an empty table.
efi::Status RemoveLayoutRows(std::span<LayoutRow> rows, size_t& count, std::span<const uint32_t> ids);

}  // namespace frontend
