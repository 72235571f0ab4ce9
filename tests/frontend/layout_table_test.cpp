// The item tree and the static layout tables: the build rule, the attribute sets and their scaling, the
// look-ups and row removal.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "frontend/tree/item_tree.h"
#include "frontend/tree/layout_table.h"

namespace frontend {
namespace {

// Does nothing: the tests only compare its address and check that a row with a handler marks its
// node.
void Activate(GuiItemRecord&, const void*) {}

// Stands in for the caller's mapping from row id to item type; the root gets a value of its own so
// that a mix-up would show.
uint32_t TypeOf(uint32_t id) { return id == 1 ? 0x10100 : 0x10030; }

constexpr efi::Guid kFont = efi::MakeGuid("0F0B1735-87A0-4193-B266-538C38AF48CE");

// A popup with a caption, a picture and a button; row 9 names a parent that is not in the table.
constexpr LayoutRow kRows[] = {
    {nullptr, 0, 0, LayoutType::Popup, 0, 1, 100},    {nullptr, 56, 105, LayoutType::Caption, 1, 2, 101},
    {nullptr, 0, 0, LayoutType::Picture, 1, 3, 102},  {Activate, 57, 105, LayoutType::PushButton, 2, 4, 101},
    {nullptr, 0, 0, LayoutType::Caption, 77, 9, 101}, {},
    {nullptr, 0, 0, LayoutType::Caption, 1, 5, 101},
};
// The last number of a layout row picks its set here. Rows of one set stand together up to their
// EndSet; set 102 consists of that end alone.
constexpr AttributeSetRow kSets[] = {
    Attr(100, 301, 1023),
    Attr(100, 303, 100),
    Attr(100, 306, 0xFF102030),
    EndSet(100),
    AttrGuid(101, 309, kFont),
    Attr(101, 404, 25),
    Attr(101, 308, 7),
    Attr(101, 312, 0x0201),
    EndSet(101),
    EndSet(102),
    kEndOfSets,
};

TEST(LayoutTable, BuildRuleMakesOneStaticNodePerRowUnderItsParent) {
  // The context 0x55 is never dereferenced; it only has to arrive unchanged in the button's
  // payload.
  auto root = BuildLayoutTree(kRows, kSets, MakeGeometry(1024, 768), TypeOf, reinterpret_cast<void*>(0x55));
  ASSERT_TRUE(root);
  EXPECT_EQ(root->id, 1u);
  EXPECT_EQ(root->record->tag, ItemTag::Static);
  EXPECT_EQ(root->record->item_type, 0x10100u);
  // The rows after the empty row, and the row whose parent is missing, make no node.
  EXPECT_EQ(root->child_count(), 2u);
  EXPECT_EQ(FindNodeById(root.get(), 9), nullptr);
  EXPECT_EQ(FindNodeById(root.get(), 5), nullptr);
  GuiItemNode* button = FindNodeById(root.get(), 4);
  ASSERT_TRUE(button);
  EXPECT_EQ(button->parent()->id, 2u);
  // The flag follows the row's handler: row 4 has one, its parent row 2 has a null one.
  EXPECT_TRUE(button->has_callback);
  EXPECT_FALSE(button->parent()->has_callback);
  EXPECT_EQ(button->record->payload->string_id, 57);
  EXPECT_EQ(button->record->payload->handler, &Activate);
  EXPECT_EQ(button->record->payload->context, reinterpret_cast<void*>(0x55));
  // Row 3 has string 0, which is stored as kNoString rather than as a string id.
  EXPECT_EQ(FindNodeById(root.get(), 3)->record->payload->string_id, StaticItemPayload::kNoString);
  EXPECT_EQ(button->value_type, 105u);
  EXPECT_EQ(button->redraw, RedrawLevel::All);
  // Set 102 is empty: no list.
  EXPECT_TRUE(FindNodeById(root.get(), 3)->attributes.empty());
}

TEST(LayoutTable, AttributeValuesKeepTheirSizeAndScaleByTheirCode) {
  ScreenGeometry small = MakeGeometry(800, 600);  // both factors 0.78125
  auto root = BuildLayoutTree(kRows, kSets, small, TypeOf);
  ASSERT_TRUE(root);
  const AttributeList& popup = root->attributes;
  ASSERT_EQ(popup.size(), 3u);
  EXPECT_EQ(popup.Find(301)->value.size(), 4u);
  int32_t x, width;
  std::memcpy(&x, popup.Find(301)->value.data(), 4);
  std::memcpy(&width, popup.Find(303)->value.data(), 4);
  // 1023 * 0.78125 is 799.2 and 100 * 0.78125 is 78.1; both lose their fraction. The colour below
  // is no measure and must come through unscaled.
  EXPECT_EQ(x, 799);
  EXPECT_EQ(width, 78);
  uint32_t background;
  std::memcpy(&background, popup.Find(306)->value.data(), 4);
  EXPECT_EQ(background, 0xFF102030u);

  const AttributeList& caption = FindNodeById(root.get(), 2)->attributes;
  ASSERT_TRUE(caption.Find(309));
  EXPECT_EQ(caption.Find(309)->value.size(), 16u);
  EXPECT_EQ(std::memcmp(caption.Find(309)->value.data(), &kFont, 16), 0);
  EXPECT_EQ(caption.Find(308), nullptr);  // a code without a size gets no entry
  EXPECT_EQ(caption.Find(312)->value.size(), 1u);
  // The value 0x0201 is kept in a single byte, so only its low byte 0x01 remains.
  EXPECT_EQ(caption.Find(312)->value[0], 0x01);
}

TEST(LayoutTable, LayoutParametersScaleWithTheWidth) {
  auto root = BuildLayoutTree(kRows, kSets, MakeGeometry(1280, 720), TypeOf);
  int32_t gap;
  std::memcpy(&gap, FindNodeById(root.get(), 2)->attributes.Find(404)->value.data(), 4);
  // The width factor is 1280 / 1024 = 1.25, so 25 becomes 31.25 and is stored as 31. The height
  // factor 720 / 768 would give 23, so this tells the two apart.
  EXPECT_EQ(gap, 31);
}

TEST(LayoutTable, ASetWhoseFirstRowEndsItGivesAnEmptyList) {
  constexpr AttributeSetRow sets[] = {EndSet(7), Attr(7, 301, 5), EndSet(7), kEndOfSets};
  AttributeList list;
  // The list is filled beforehand so that an empty result proves the old entries were dropped, not
  // merely that nothing was added.
  list.Append(301, std::array<uint8_t, 4>{1, 2, 3, 4});
  BuildAttributeList(list, sets, MakeGeometry(1024, 768));
  EXPECT_TRUE(list.empty());
}

TEST(LayoutTable, LookUpsSkipTheStartNodeAndFindRecords) {
  auto root = BuildLayoutTree(kRows, kSets, MakeGeometry(1024, 768), TypeOf);
  EXPECT_EQ(FindItemNode(root.get(), 100), nullptr);  // only the root has key 100
  // Rows 2 and 4 both have key 101; the caption is found before the button, which is its child.
  EXPECT_EQ(FindItemNode(root.get(), 101)->id, 2u);
  GuiItemNode* button = FindNodeById(root.get(), 4);
  EXPECT_EQ(FindNodeByRecord(button->record.get(), root.get()), button);
  // Unlike the search by key, the search by record does consider the node it starts from.
  EXPECT_EQ(FindNodeByRecord(root->record.get(), root.get()), root.get());
}

TEST(LayoutTable, RemovingRowsClosesTheGapAndZeroesTheFreedSlot) {
  std::array<LayoutRow, 5> rows{};
  // Ids run from 1 to 5 at indexes 0 to 4; row 1 is the root and the others name it as their
  // parent.
  for (uint32_t i = 0; i < 5; i++) rows[i] = {nullptr, 0, 0, LayoutType::Caption, i ? 1u : 0u, i + 1, 0};
  size_t count = rows.size();
  constexpr uint32_t kThird[] = {3};
  // `count` is updated in place. Removing id 3 moves ids 4 and 5 down to indexes 2 and 3 and
  // leaves index 4 free; that slot must be zeroed, or a stale copy of row 5 would remain behind
  // the table.
  ASSERT_EQ(RemoveLayoutRows(rows, count, kThird), EFI_SUCCESS);
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(rows[2].id, 4u);
  EXPECT_EQ(rows[3].id, 5u);
  const LayoutRow zero{};
  EXPECT_EQ(std::memcmp(&rows[4], &zero, sizeof zero), 0);

  constexpr uint32_t kAbsent[] = {42};
  auto before = rows;
  // An id that is not in the table is no error: the call succeeds and leaves both the rows and the
  // count alone.
  EXPECT_EQ(RemoveLayoutRows(rows, count, kAbsent), EFI_SUCCESS);
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(std::memcmp(rows.data(), before.data(), sizeof rows), 0);

  // The count decides whether there is a table, not the array's size: with 0 the call fails
  // although the array still holds rows.
  size_t none = 0;
  EXPECT_EQ(RemoveLayoutRows(rows, none, kAbsent), EFI_UNSUPPORTED);
}

TEST(ItemTree, ChildrenLinkBothWaysAndRemovingTheFirstPromotesTheNext) {
  GuiItemNode parent;
  for (uint32_t id = 1; id <= 3; id++) {
    auto child = std::make_unique<GuiItemNode>();
    child->id = id;
    AppendChildNode(parent, std::move(child));
  }
  GuiItemNode* first = parent.first_child();
  EXPECT_EQ(first->next()->previous(), first);
  EXPECT_EQ(parent.last_child()->id, 3u);
  // Removal hands the node's ownership to the caller, so `first` stays valid for the check as long
  // as `removed` lives.
  auto removed = RemoveChildNode(parent, first);
  ASSERT_EQ(removed.get(), first);
  EXPECT_EQ(parent.first_child()->id, 2u);
  EXPECT_EQ(parent.first_child()->previous(), nullptr);
  GuiItemNode stranger;
  // A node that is not a child yields null and leaves the list as it was. Here that matters
  // doubly, as an owning pointer to this local object would delete it.
  EXPECT_EQ(RemoveChildNode(parent, &stranger), nullptr);
  EXPECT_EQ(parent.child_count(), 2u);
}

// The real check is the destruction of `parent` at the end of the test: if each node freed its
// next sibling from its own destructor, 200000 nested calls could exhaust the stack.
TEST(ItemTree, ALongListIsFreedWithoutDeepRecursion) {
  GuiItemNode parent;
  GuiItemNode* last = nullptr;
  for (int i = 0; i < 200000; i++) {
    // With a null `last` the new node becomes the first child; afterwards `last` follows the end
    // of the list.
    InsertChildNodeAfter(parent, last, std::make_unique<GuiItemNode>());
    last = last ? last->next() : parent.first_child();
  }
  EXPECT_EQ(parent.child_count(), 200000u);
}

}  // namespace
}  // namespace frontend
