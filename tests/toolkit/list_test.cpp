// A 40-row list driven by keys and the wheel: the highlight moves, the list scrolls, the thumb follows, End
// and Home reach the ends.
#include <gtest/gtest.h>

#include "gui/toolkit/containers/vertical_list_container.h"
#include "platform/uefi/simple_text.h"
#include "tests/toolkit/fixture.h"

namespace gui::test {
namespace {

constexpr int32_t kRows = 40, kRowHeight = 20, kViewHeight = 200, kListWidth = 200;
constexpr int32_t kThumbRoom = 12;  // rows leave the thumb's strip free
constexpr uint32_t kRowColour = 0xFF203040, kLitColour = 0xFF4080C0;

class Row : public CControlContainer {
 public:
  explicit Row(CWidget* parent) : CControlContainer(parent) {
    widget()->SetSize(kListWidth - kThumbRoom, kRowHeight);
    widget()->SetBackground(kRowColour);
    Enable(true);
    widget()->SetFocusCandidate(true);
  }
  void OnFocusIn() override {
    CControlContainer::OnFocusIn();
    widget()->SetBackground(kLitColour);
  }
  void OnFocusOut() override {
    CControlContainer::OnFocusOut();
    widget()->SetBackground(kRowColour);
  }
};

class ListTest : public Session {
 protected:
  void SetUp() override {
    list = new CVerticalListContainer(content());
    list->widget()->SetPosition(20, 20);
    list->widget()->SetSize(kListWidth, kViewHeight);
    for (int32_t i = 0; i < kRows; i++) {
      auto* row = new Row(list->content());
      rows.push_back(row->widget());
      row->RegisterFocus();
    }
    context->focus().FocusFirst();
    Passes(2);
  }
  int32_t FocusedIndex() {
    for (size_t i = 0; i < rows.size(); i++)
      if (rows[i] == context->focus().current()) return int32_t(i);
    return -1;
  }
  void Key(uint16_t scan) {
    keys.Press(scan);
    Passes(1);
    clock.now += 200;  // let the scroll animation finish
    Passes(2);
  }
  int32_t ThumbTop() {
    for (int32_t y = 20; y < 20 + kViewHeight; y++)
      if (display.Pixel(20 + kListWidth - CScrollViewContainer::kThumbFromRight + 1, y) == 0xFFFFFFFF)
        return y - 20;
    return -1;
  }
  CVerticalListContainer* list = nullptr;
  std::vector<CWidget*> rows;
};

TEST_F(ListTest, DownScrollsAndTheThumbFollows) {
  EXPECT_EQ(list->content()->height(), kRows * kRowHeight);
  EXPECT_EQ(FocusedIndex(), 0);
  EXPECT_EQ(ThumbTop(), 0);
  for (int i = 0; i < 12; i++) Key(efi::scan::kDown);
  EXPECT_EQ(FocusedIndex(), 12);
  // Row 12 ends at the view's bottom.
  EXPECT_EQ(rows[12]->AbsoluteY() + kRowHeight, list->client()->AbsoluteY() + kViewHeight);
  EXPECT_GT(ThumbTop(), 0);
  EXPECT_EQ(display.Pixel(30, rows[12]->AbsoluteY() + 5), kLitColour);
  display.SavePng("toolkit_list.png");
}

TEST_F(ListTest, EndAndHomeReachTheEnds) {
  Key(efi::scan::kEnd);
  EXPECT_EQ(FocusedIndex(), kRows - 1);
  EXPECT_EQ(list->content()->top(), kViewHeight - kRows * kRowHeight);
  int32_t top = 0, length = 0;
  ASSERT_TRUE(list->view()->Thumb(&top, &length));
  EXPECT_EQ(top + length, kViewHeight);
  Key(efi::scan::kDown);  // past the last row: stays there
  EXPECT_EQ(FocusedIndex(), kRows - 1);
  Key(efi::scan::kHome);
  EXPECT_EQ(FocusedIndex(), 0);
  EXPECT_EQ(list->content()->top(), 0);
  Key(efi::scan::kUp);
  EXPECT_EQ(FocusedIndex(), 0);
}

TEST_F(ListTest, WheelActsAsUpAndDown) {
  pointer.Wheel(false);
  pointer.Wheel(false);
  pointer.Wheel(true);
  Settle();
  EXPECT_EQ(FocusedIndex(), 1);
}

TEST_F(ListTest, PageDownAndUp) {
  Key(efi::scan::kPageDown);
  EXPECT_EQ(list->content()->top(), -kViewHeight);
  EXPECT_GE(FocusedIndex(), 10);
  Key(efi::scan::kPageUp);
  EXPECT_EQ(list->content()->top(), 0);
}

// The thumb can be grabbed: dragging it down moves the content up, by the content's height per 456 pixels of
// pointer travel. A press beside it is a plain drag of the content.
TEST_F(ListTest, ThumbDragMovesTheContentAgainstThePointer) {
  constexpr int32_t kOnThumbX = 20 + kListWidth - CScrollViewContainer::kThumbFromRight + 2;
  constexpr int32_t kTravel = 57;  // 800 x 57 / 456 = 100
  pointer.Left(kOnThumbX, 45);
  pointer.Left(kOnThumbX, 45 + kTravel);
  pointer.Move(kOnThumbX, 45 + kTravel);
  Settle();
  EXPECT_EQ(list->content()->top(), -kRows * kRowHeight * kTravel / CDragTracker::kScrollTrack);
  pointer.Left(50, 150);
  pointer.Left(50, 150 - kTravel);
  pointer.Move(50, 150 - kTravel);
  Settle();
  EXPECT_EQ(list->content()->top(), -kRows * kRowHeight * kTravel / CDragTracker::kScrollTrack - kTravel);
}

// After a row is appended the front end shows the list's end without moving the focus.
TEST_F(ListTest, ShowEndScrollsWithoutTakingTheFocus) {
  EXPECT_TRUE(list->OnKey(action::kShowEnd));
  clock.now += 200;
  Passes(2);
  EXPECT_EQ(list->content()->top(), kViewHeight - kRows * kRowHeight);
  EXPECT_EQ(FocusedIndex(), 0);
}

// A row removed while it is focused, and the list's delegate with it: keys after that do nothing harmful.
TEST_F(ListTest, FocusedRowRemoved) {
  Key(efi::scan::kDown);
  rows[1]->RemoveFromParent();
  Key(efi::scan::kDown);
  Key(efi::scan::kUp);
  Passes(2);
}

}  // namespace
}  // namespace gui::test
