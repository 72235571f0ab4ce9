// Chips in wrapping rows: they land row by row, a dragged chip swaps into the slot of the neighbour whose
// middle it passes, and afterwards the keys follow the new left-to-right order.
#include <gtest/gtest.h>

#include "gui/toolkit/containers/flow_container.h"
#include "platform/uefi/simple_text.h"
#include "tests/toolkit/fixture.h"

namespace gui::test {
namespace {

constexpr int32_t kFlowWidth = 300, kFlowHeight = 200, kStart = 10, kGap = 10, kChipHeight = 40;

class Chip : public CControlContainer {
 public:
  Chip(CWidget* parent, int32_t width) : CControlContainer(parent) {
    widget()->SetSize(width, kChipHeight);
    widget()->SetBackground(0xFF406080);
    Enable(true);
    widget()->SetFocusCandidate(true);
  }
};

std::array<uint8_t, 4> Le32(uint32_t v) {
  return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

class FlowTest : public Session {
 protected:
  void Build(int32_t chips, int32_t width) {
    flow = new CFlowContainer(content());
    flow->widget()->SetSize(kFlowWidth, kFlowHeight);
    auto start = Le32(kStart), gap = Le32(kGap);
    AttributeEntry list[] = {{CFlowContainer::kStartXAttribute, start},
                             {CFlowContainer::kStartYAttribute, start},
                             {CFlowContainer::kHorizontalGapAttribute, gap},
                             {CFlowContainer::kVerticalGapAttribute, gap}};
    flow->ApplyAttributes(list);
    for (int32_t i = 0; i < chips; i++) {
      auto* chip = new Chip(flow->content(), width);
      chip->RegisterFocus();
      this->chips.push_back(chip->widget());
    }
    Passes(2);
  }
  void Drag(int32_t x0, int32_t x1, int32_t y) {
    pointer.Left(x0, y);
    Passes(1);
    for (int32_t x = x0; x != x1; x += (x1 > x0 ? 1 : -1)) {
      pointer.Left(x, y);
      Passes(1);
    }
    pointer.Left(x1, y);
    pointer.Move(x1, y);
    Passes(3);
  }
  CFlowContainer* flow = nullptr;
  std::vector<CWidget*> chips;
};

TEST_F(FlowTest, ChipsWrapIntoRows) {
  Build(3, 100);
  EXPECT_EQ(chips[0]->left(), 10);
  EXPECT_EQ(chips[1]->left(), 120);
  // 230 + 100 + 10 passes 300: the third begins the next row.
  EXPECT_EQ(chips[2]->left(), 10);
  EXPECT_EQ(chips[2]->top(), 10 + kChipHeight + kGap);
}

TEST_F(FlowTest, DraggingTheThirdToTheFrontReordersSlotsAndKeys) {
  Build(4, 60);
  Drag(180, 20, 30);
  EXPECT_EQ(chips[2]->left(), 10);
  EXPECT_EQ(chips[0]->left(), 80);
  EXPECT_EQ(chips[1]->left(), 150);
  EXPECT_EQ(chips[3]->left(), 220);
  for (CWidget* chip : chips) EXPECT_EQ(chip->top(), kStart);
  context->focus().SetFocus(chips[2]);
  // The chips hand their arrows up the tree; the flow's own keys follow the focus chain.
  EXPECT_TRUE(flow->OnKey(action::kRight));
  EXPECT_EQ(context->focus().current(), chips[0]);
  display.SavePng("flow.png");
}

TEST_F(FlowTest, ReleaseWithoutSwapReturnsHome) {
  Build(4, 60);
  Drag(100, 110, 30);
  Drag(100, 100, 90);  // and a drag downwards stays in the flow, never swapping
  EXPECT_EQ(chips[1]->left(), 80);
  EXPECT_EQ(chips[1]->top(), kStart);
}

}  // namespace
}  // namespace gui::test
