/*
 * Turns a screen's table of layout rows and attribute sets into a linked tree of item nodes.
 * BuildLayoutTree makes the nodes and joins them by row id, then ApplyAttributeSets finds each
 * node's set and BuildAttributeList fills its list. The rule table decides for each code how many
 * bytes are kept and whether the value is scaled. Rows must be removed with RemoveLayoutRows
 * before the build, because the tree copies what it needs and does not look at the table again.
 */
#include "frontend/tree/layout_table.h"

#include <algorithm>
#include <vector>

namespace frontend {
namespace {

// Both ends belong to the range; a single code has equal ends.
struct CodeRange {
  uint16_t first, last;
};
struct RuleRanges {
  AttributeRule rule;
  std::span<const CodeRange> codes;
};

using enum AttributeScale;
// Places and widths scale with the screen's width, heights and text sizes with its height; everything else
// is copied with the size its code holds.
constexpr CodeRange kHorizontalSigned[] = {{301, 301}, {322, 322}, {333, 334}};
constexpr CodeRange kVerticalSigned[] = {{302, 302}, {323, 323}};
constexpr CodeRange kHorizontalUnsigned[] = {{303, 303}, {350, 351}, {362, 365}, {402, 404},
                                             {513, 513}, {527, 527}, {537, 537}};
constexpr CodeRange kVerticalUnsigned[] = {{304, 304}, {310, 310}, {512, 512}, {528, 528}, {538, 538}};
constexpr CodeRange kFourBytes[] = {{305, 306}, {314, 317}, {336, 347}, {389, 389},
                                    {397, 397}, {407, 407}, {517, 518}, {1000, 1024}};
constexpr CodeRange kOneByte[] = {{312, 312}, {328, 332}, {335, 335}, {348, 349}, {352, 355}, {366, 366},
                                  {388, 388}, {390, 395}, {398, 401}, {405, 406}, {408, 409}};
constexpr CodeRange kTwoBytes[] = {{372, 373}, {375, 376}, {382, 386}, {549, 558},
                                   {562, 564}, {582, 597}, {599, 605}};
constexpr CodeRange kEightBytes[] = {{356, 361}, {387, 387}};
constexpr CodeRange kSixteenBytes[] = {{309, 309}, {313, 313}, {324, 324}, {326, 327}, {367, 368}, {370, 371},
                                       {377, 379}, {381, 381}, {501, 510}, {514, 516}, {519, 526}, {529, 536},
                                       {539, 548}, {559, 561}, {565, 571}, {573, 581}};

// The first number is the length kept. Scaled codes need 4, since scaling rewrites a 32-bit value,
// and no length may exceed the 16 bytes of a row. The first match wins, so a code belongs in one
// list only.
constexpr RuleRanges kRules[] = {
    {{4, Horizontal}, kHorizontalSigned},
    {{4, Vertical}, kVerticalSigned},
    {{4, HorizontalUnsigned}, kHorizontalUnsigned},
    {{4, VerticalUnsigned}, kVerticalUnsigned},
    {{4, Copy}, kFourBytes},
    {{1, Copy}, kOneByte},
    {{2, Copy}, kTwoBytes},
    {{8, Copy}, kEightBytes},
    {{16, Copy}, kSixteenBytes},
};

// Lowest byte first, the order in which Attr writes: 2C 01 00 00 reads as 300.
uint32_t ReadU32(const std::array<uint8_t, 16>& value) {
  return uint32_t(value[0]) | uint32_t(value[1]) << 8 | uint32_t(value[2]) << 16 | uint32_t(value[3]) << 24;
}

}  // namespace

AttributeRule RuleOf(uint32_t code) {
  for (const RuleRanges& rule : kRules)
    for (const CodeRange& range : rule.codes)
      if (code >= range.first && code <= range.last) return rule.rule;
  // An unlisted code such as 311 gets length 0, which makes BuildAttributeList skip it.
  return {0, Drop};
}

uint32_t ScaleAttributeValue(uint32_t code, uint32_t value, const ScreenGeometry& geometry) {
  switch (RuleOf(code).scale) {
    case Horizontal:
      // Reading the value as signed keeps negative places: -3 at scale 1.5 is -4.5 and becomes -4.
      // The step through int32_t is needed because converting a negative float straight to an
      // unsigned type is undefined.
      return uint32_t(int32_t(float(int32_t(value)) * geometry.scale_x));
    case Vertical:
      return uint32_t(int32_t(float(int32_t(value)) * geometry.scale_y));
    case HorizontalUnsigned:
      return uint32_t(float(value) * geometry.scale_x);
    case VerticalUnsigned:
      return uint32_t(float(value) * geometry.scale_y);
    // Dropped codes come back unchanged too, so a caller tells them by the rule's length, not by
    // this result.
    default:
      return value;
  }
}

// Neither rule nor scale is applied here; the caller passes the value as the entry shall hold it.
void AppendAttribute(AttributeList& list, uint32_t code, std::span<const uint8_t> value) {
  list.Append(code, value);
}

void BuildAttributeList(AttributeList& list, std::span<const AttributeSetRow> first,
                        const ScreenGeometry& geometry) {
  list.Clear();
  for (const AttributeSetRow& row : first) {
    // The span runs on to the end of the table and the keys are not compared, so only the closing
    // row keeps the next set's rows out of this list.
    if (row.code == 0 || row.key == 0) break;
    AttributeRule rule = RuleOf(row.code);
    if (rule.length == 0) continue;
    std::array<uint8_t, 16> value = row.value;
    if (rule.scale != Copy) {
      uint32_t scaled = ScaleAttributeValue(row.code, ReadU32(row.value), geometry);
      // Written back lowest byte first: 300 at scale 1.5 is 450, stored as C2 01 00 00.
      for (size_t i = 0; i < 4; i++) value[i] = uint8_t(scaled >> (8 * i));
    }
    list.Append(row.code, std::span<const uint8_t>(value.data(), rule.length));
  }
}

void ApplyAttributeSets(GuiItemNode& root, std::span<const AttributeSetRow> sets,
                        const ScreenGeometry& geometry) {
  ForEachNode(&root, [&](GuiItemNode& node) {
    node.redraw = RedrawLevel::All;
    // The walk stops at key 0, so a node whose set key is 0 never matches and keeps its list.
    for (size_t i = 0; i < sets.size() && sets[i].key != 0; i++)
      if (sets[i].key == node.set_key) {
        BuildAttributeList(node.attributes, sets.subspan(i), geometry);
        // Needed for the result, not just for speed: the closing row carries the same key, and a
        // rebuild from it would leave the list empty.
        break;
      }
  });
}

namespace {

// Whether `ancestor` is `node` or above it.
bool IsAtOrAbove(const GuiItemNode* ancestor, const GuiItemNode* node) {
  // Stops a loop of owners. If row 5 names 6 as parent and row 6 names 5, node 5 goes under 6
  // first; then 6 is found above 5 and is not linked.
  for (; node; node = node->parent())
    if (node == ancestor) return true;
  return false;
}

}  // namespace

std::unique_ptr<GuiItemNode> BuildLayoutTree(std::span<const LayoutRow> rows,
                                             std::span<const AttributeSetRow> sets,
                                             const ScreenGeometry& geometry, ItemTypeOf item_type_of,
                                             void* context) {
  size_t count = 0;
  while (count < rows.size() && rows[count].id != 0) count++;
  // Owns each node until it moves to its parent. Nodes that are never linked stay here and are
  // freed on return, with whatever was attached to them.
  std::vector<std::unique_ptr<GuiItemNode>> nodes(count);
  for (size_t i = 0; i < count; i++) {
    const LayoutRow& row = rows[i];
    auto node = std::make_unique<GuiItemNode>();
    node->record = std::make_unique<GuiItemRecord>();
    node->record->tag = ItemTag::Static;
    node->record->item_type = item_type_of ? item_type_of(row.id) : 0;
    node->record->payload = std::make_unique<StaticItemPayload>();
    StaticItemPayload& payload = *node->record->payload;
    // An id of 0 leaves the payload at kNoString.
    if (row.string_id) payload.string_id = uint16_t(row.string_id);
    payload.handler = row.handler;
    payload.context = context;
    node->value_type = row.value_type;
    node->layout = row.layout;
    node->has_callback = row.handler != nullptr;
    node->set_key = row.set_key;
    node->redraw = RedrawLevel::All;
    node->id = row.id;
    nodes[i] = std::move(node);
  }
  // Every node is found by its id before any moves into its parent.
  std::vector<GuiItemNode*> by_row(count);
  for (size_t i = 0; i < count; i++) by_row[i] = nodes[i].get();
  auto find = [&](uint32_t id) -> GuiItemNode* {
    // With a duplicate id the first row answers.
    for (size_t i = 0; i < count; i++)
      if (rows[i].id == id) return by_row[i];
    return nullptr;
  };
  size_t root = count;
  for (size_t i = 0; i < count; i++) {
    if (rows[i].parent == 0) {
      // Only the first row without a parent becomes the root; further ones are left out together
      // with their children.
      if (root == count) root = i;
      continue;
    }
    GuiItemNode* parent = find(rows[i].parent);
    // A row whose parent is missing, or that would become its own ancestor, is dropped.
    if (!parent || IsAtOrAbove(by_row[i], parent)) continue;
    AppendChildNode(*parent, std::move(nodes[i]));
  }
  if (root == count || !nodes[root]) return nullptr;
  std::unique_ptr<GuiItemNode> tree = std::move(nodes[root]);
  // Runs after linking, as it reaches the nodes from the root.
  ApplyAttributeSets(*tree, sets, geometry);
  return tree;
}

efi::Status RemoveLayoutRows(std::span<LayoutRow> rows, size_t& count, std::span<const uint32_t> ids) {
  if (rows.empty() || count == 0) return EFI_UNSUPPORTED;
  count = std::min(count, rows.size());
  for (uint32_t id : ids) {
    for (size_t i = 0; i < count && rows[i].id != 0; i++) {
      if (rows[i].id != id) continue;
      size_t last = i;
      // Removing id 2 from 1, 2, 3, 4 gives 1, 3, 4, 4, and the last slot is then cleared.
      for (; last + 1 < count && rows[last + 1].id != 0; last++) rows[last] = rows[last + 1];
      rows[last] = LayoutRow{};
      // Only the first row with the id goes, and an unknown id changes nothing. Rows that name a
      // removed row as parent stay in the table and are dropped by BuildLayoutTree.
      break;
    }
  }
  // Counted afresh, because the table may have held an empty row before `count` already.
  size_t kept = 0;
  while (kept < count && rows[kept].id != 0) kept++;
  count = kept;
  return EFI_SUCCESS;
}

}  // namespace frontend
