// The boot priority column: bound to an order of ids, reordered by dragging, reporting the new order of
// exactly the items it shows, and moving the focus with the arrow keys.
#include <gtest/gtest.h>

#include "gui/toolkit/containers/scroll_stack_container.h"
#include "platform/uefi/simple_text.h"
#include "tests/toolkit/fixture.h"

namespace gui::test {
namespace {

constexpr int32_t kItemHeight = 20, kStackWidth = 200, kStackTop = 20;
constexpr uint64_t kOwnerValue = 7;
constexpr uint32_t kItemColour = 0xFF204060;

class Item : public CControlContainer {
 public:
  explicit Item(CWidget* parent) : CControlContainer(parent) {
    widget()->SetSize(kStackWidth, kItemHeight);
    widget()->SetBackground(kItemColour);
    Enable(true);
    widget()->SetFocusCandidate(true);
  }
};

class OrderOwner : public IControlOwner {
 public:
  void OnControlEvent(uint64_t, uint32_t code, const void* data) override {
    if (code != CScrollStackContainer::kReordered) return;
    auto* order = static_cast<const StackOrder*>(data);
    reports.emplace_back(order->ids, order->ids + order->count);
  }
  std::vector<std::vector<uint16_t>> reports;
};

// Records the container messages that reach it.
class Enclosing : public CControlContainer {
 public:
  explicit Enclosing(CWidget* parent) : CControlContainer(parent) {}
  void OnMessage(uint32_t code) override { messages.push_back(code); }
  std::vector<uint32_t> messages;
};

std::array<uint8_t, 4> Le32(uint32_t v) {
  return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

class ScrollStackTest : public Session {
 protected:
  void Build(size_t items, StackDirection direction, int32_t height) {
    enclosing = new Enclosing(content());
    enclosing->widget()->SetSize(kWidth, kHeight);
    stack = new CScrollStackContainer(enclosing->client());
    stack->widget()->SetPosition(0, kStackTop);
    stack->widget()->SetSize(kStackWidth, height);
    for (size_t i = 0; i < items; i++) {
      auto* item = new Item(stack->content());
      item->RegisterFocus();
      this->items.push_back(item->widget());
    }
    auto dir = Le32(uint32_t(direction));
    AttributeEntry list[] = {{attribute::kFirstLayoutParameter, dir}};
    stack->ApplyAttributes(list);
    stack->SetOwner(&owner);
    stack->SetOwnerValue(kOwnerValue);
    stack->Relayout();
    Passes(2);
  }
  // Presses the item at `from`, moves it a pixel at a time to `to` and lets go.
  void Drag(int32_t from, int32_t to) {
    int32_t x = 50, y0 = kStackTop + from, y1 = kStackTop + to;
    pointer.Left(x, y0);
    Passes(1);
    for (int32_t y = y0; y != y1; y += (y1 > y0 ? 1 : -1)) {
      pointer.Left(x, y);
      Passes(1);
    }
    pointer.Left(x, y1);
    pointer.Move(x, y1);
    Passes(3);
  }
  Enclosing* enclosing = nullptr;
  CScrollStackContainer* stack = nullptr;
  std::vector<CWidget*> items;
  OrderOwner owner;
};

TEST_F(ScrollStackTest, DraggingTheFirstBelowTheSecondReportsTheNewOrder) {
  // Three boot options, then twelve: more than any fixed array of ten would hold.
  const std::vector<uint16_t> three = {3, 1, 2}, twelve = {3, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  for (const auto* order : {&three, &twelve}) {
    items.clear();
    owner.reports.clear();
    Build(order->size(), StackDirection::Vertical, kHeight - kStackTop);
    stack->BindOrder(*order);
    EXPECT_EQ(items[0]->id(), 3);
    Drag(10, 36);
    ASSERT_EQ(owner.reports.size(), size_t(1));
    std::vector<uint16_t> expected = *order;
    std::swap(expected[0], expected[1]);
    EXPECT_EQ(owner.reports[0], expected);
    EXPECT_EQ(items[0]->top(), kItemHeight);
    EXPECT_EQ(items[1]->top(), 0);
    enclosing->widget()->RemoveFromParent();
    Passes(1);
  }
}

TEST_F(ScrollStackTest, OrderWithHiddenEntriesReportsOnlyTheItems) {
  // Five entries in the order, two of them hidden and shown by no item.
  Build(3, StackDirection::Vertical, kHeight - kStackTop);
  const uint16_t order[] = {3, 1, 2, 9, 8};
  stack->BindOrder(order);
  Drag(10, 12);  // a release without a swap
  ASSERT_EQ(owner.reports.size(), size_t(1));
  EXPECT_EQ(owner.reports[0], (std::vector<uint16_t>{3, 1, 2}));
  display.SavePng("scroll_stack.png");
}

TEST_F(ScrollStackTest, ArrowsMoveTheFocusAndHandOnAtTheEnds) {
  Build(12, StackDirection::Vertical, 5 * kItemHeight);
  context->focus().SetFocus(items[0]);
  Passes(1);
  enclosing->messages.clear();
  keys.Press(efi::scan::kUp);
  Passes(1);
  EXPECT_EQ(enclosing->messages, (std::vector<uint32_t>{0x9008}));
  keys.Press(efi::scan::kDown);
  Passes(1);
  EXPECT_EQ(context->focus().current(), items[1]);
  keys.Press(efi::scan::kEnd);
  Passes(1);
  clock.now += 500;
  Passes(3);
  EXPECT_EQ(context->focus().current(), items[11]);
  // The last item is scrolled into view.
  EXPECT_LE(items[11]->AbsoluteY() + kItemHeight, kStackTop + 5 * kItemHeight);
  keys.Press(efi::scan::kHome);
  Passes(1);
  clock.now += 500;
  Passes(3);
  EXPECT_EQ(context->focus().current(), items[0]);
  EXPECT_EQ(items[0]->AbsoluteY(), kStackTop);
}

// A column with more items than its view shows says so with the thumb, over its items; one whose items
// fit shows none.
TEST_F(ScrollStackTest, AColumnTallerThanItsViewShowsTheThumb) {
  int32_t top = 0, length = 0;
  Build(12, StackDirection::Vertical, 5 * kItemHeight);
  ASSERT_TRUE(stack->view()->Thumb(&top, &length));
  EXPECT_EQ(top, 0);
  EXPECT_EQ(length, 5 * kItemHeight * 5 / 12 + 1);  // the view's share of the column, rounded up
  // It stands over the items, which fill the view's width.
  constexpr int32_t kThumbX = kStackWidth - CScrollViewContainer::kThumbFromRight + 1;
  EXPECT_EQ(display.Pixel(kThumbX, kStackTop + 5), CScrollViewContainer::kThumbColour);
  EXPECT_EQ(display.Pixel(kThumbX, kStackTop + length + 5), kItemColour);
  enclosing->widget()->RemoveFromParent();
  Build(3, StackDirection::Vertical, 5 * kItemHeight);
  EXPECT_FALSE(stack->view()->Thumb(&top, &length));
}

TEST_F(ScrollStackTest, NoFocusedItemMovesNothing) {
  Build(3, StackDirection::Vertical, kHeight - kStackTop);
  EXPECT_TRUE(stack->OnKey(action::kDown));
  EXPECT_TRUE(enclosing->messages.empty());
}

TEST_F(ScrollStackTest, HorizontalWithoutExtentHasAnEmptyView) {
  Build(0, StackDirection::Horizontal, kItemHeight);
  EXPECT_EQ(stack->client()->width(), 0);
}

}  // namespace
}  // namespace gui::test
