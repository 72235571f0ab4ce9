// Reordering a column by dragging: the dragged item swaps places with the neighbour whose middle it passes,
// stays inside the column, and the new order names every item once, however many there are.
#include <gtest/gtest.h>

#include "gui/toolkit/control/control_container.h"
#include "gui/toolkit/layout/stack_layout.h"
#include "tests/toolkit/fixture.h"

namespace gui::test {
namespace {

constexpr int32_t kItems = 12, kItemHeight = 20;

class Item : public CControlContainer {
 public:
  Item(CWidget* parent, int32_t id) : CControlContainer(parent) {
    widget()->SetId(id);
    widget()->SetSize(200, kItemHeight);
  }
};

class StackTest : public Session {
 protected:
  void SetUp() override {
    column = new CWidget(content());
    column->SetSize(200, 300);
    layout = new CStackLayout;
    column->SetLayout(layout.get());
    for (int32_t i = 0; i < kItems; i++) items.push_back(new Item(column, i));
    Passes(1);
  }
  std::vector<int32_t> Order(const std::vector<CWidget*>& widgets) {
    std::vector<int32_t> ids;
    for (CWidget* w : widgets) ids.push_back(w->id());
    return ids;
  }
  void Drag(int32_t from_y, int32_t to_y) {
    pointer.Left(50, from_y);
    Passes(1);
    for (int32_t y = from_y; y != to_y; y += (to_y > from_y ? 1 : -1)) {
      pointer.Left(50, y);
      Passes(1);
    }
    pointer.Left(50, to_y);
    pointer.Move(50, to_y);
    Passes(3);
  }
  CWidget* column = nullptr;
  CRefPtr<CStackLayout> layout;
  std::vector<Item*> items;
};

TEST_F(StackTest, DraggingTheFirstBelowTheSecondSwapsThem) {
  EXPECT_EQ(items[11]->widget()->top(), 11 * kItemHeight);
  Drag(10, 36);
  std::vector<int32_t> order = Order(layout->FinishDrag());
  std::vector<int32_t> expected = {1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  EXPECT_EQ(order, expected);
  EXPECT_EQ(items[0]->widget()->top(), kItemHeight);
  EXPECT_EQ(items[1]->widget()->top(), 0);
  EXPECT_EQ(Order(layout->SortByPosition()).size(), size_t(kItems));
}

// The dragged item is the one the pointer pressed, never the newest. Here the newest leads the column; a
// release that ended no drag of an item (a click beside the items) moves none, and dragging the first
// item below the second moves those two alone.
TEST_F(StackTest, OnlyThePressedItemIsDraggedNotTheNewest) {
  column->MoveChildToBack(items[11]->widget());
  column->Relayout();
  Passes(3);
  ASSERT_EQ(items[11]->widget()->top(), 0);
  std::vector<int32_t> expected = {11, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  EXPECT_EQ(Order(layout->FinishDrag()), expected);
  for (size_t i = 0; i < expected.size(); i++)
    EXPECT_EQ(items[size_t(expected[i])]->widget()->top(), int32_t(i) * kItemHeight) << expected[i];

  Drag(10, 36);
  std::swap(expected[0], expected[1]);
  EXPECT_EQ(Order(layout->FinishDrag()), expected);
  for (size_t i = 0; i < expected.size(); i++)
    EXPECT_EQ(items[size_t(expected[i])]->widget()->top(), int32_t(i) * kItemHeight) << expected[i];
}

TEST_F(StackTest, DraggingTheLastPastTheTopStopsAtTheEdge) {
  Drag(11 * kItemHeight + 10, -50);
  EXPECT_GE(items[11]->widget()->top(), 0);
  std::vector<int32_t> order = Order(layout->FinishDrag());
  EXPECT_EQ(order.front(), 11);
  EXPECT_EQ(order.size(), size_t(kItems));
  EXPECT_EQ(items[11]->widget()->left(), 0);
}

// The extent spans the first to the last child, and counts from 0 when the first is hidden.
TEST_F(StackTest, ExtentFollowsTheEndChildren) {
  EXPECT_EQ(layout->extent(), kItems * kItemHeight);
  items[0]->widget()->SetVisible(false);
  EXPECT_EQ(layout->extent(), (kItems - 1) * kItemHeight);
}

TEST_F(StackTest, ItemRemovedMidDrag) {
  pointer.Left(50, 10);
  pointer.Left(50, 20);
  Passes(2);
  items[0]->widget()->RemoveFromParent();
  pointer.Left(50, 40);
  pointer.Move(50, 40);
  Passes(3);
  EXPECT_EQ(layout->FinishDrag().size(), size_t(kItems - 1));
}

}  // namespace
}  // namespace gui::test
