// Rules drawn by the separator line: the edge hairline, the bar through the middle and the fading bars.
#include <gtest/gtest.h>

#include "gui/toolkit/core/separator_line.h"
#include "tests/toolkit/fixture.h"

namespace gui::test {
namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr int32_t kRuleWidth = 200, kRuleHeight = 8, kRulePitch = 20;

using SeparatorLineTest = Session;

TEST_F(SeparatorLineTest, StylesDrawWhereTheyShould) {
  auto make = [&](int32_t row, RuleStyle style) {
    auto* line = new CSeparatorLine(content(), style, false);
    line->widget()->SetPosition(0, row * kRulePitch);
    line->widget()->SetSize(kRuleWidth, kRuleHeight);
    line->widget()->SetForeground(kWhite);
  };
  make(0, RuleStyle::EdgeHairline);
  make(1, RuleStyle::Bar);
  make(2, RuleStyle::FadeFromFarEnd);
  make(3, RuleStyle::FadeFromMiddle);
  make(4, RuleStyle(2));  // not a style: nothing
  Passes(2);
  display.SavePng("toolkit_separator_lines.png");
  auto red = [&](int32_t x, int32_t row, int32_t dy) {
    return (display.Pixel(x, row * kRulePitch + dy) >> 16) & 0xFF;
  };
  // The hairline covers the bottom row only; the bar fills the widget.
  EXPECT_EQ(red(50, 0, kRuleHeight - 1), 0xFFu);
  EXPECT_EQ(red(50, 0, kRuleHeight - 2), 0u);
  EXPECT_EQ(red(50, 1, 0), 0xFFu);
  EXPECT_EQ(red(50, 1, kRuleHeight - 1), 0xFFu);
  // Brightest at the far end and dark at the near one; brightest in the middle and dark at both ends.
  EXPECT_GT(red(kRuleWidth - 2, 2, 4), 0xF0u);
  EXPECT_LT(red(1, 2, 4), 0x10u);
  EXPECT_GT(red(kRuleWidth / 2, 3, 4), 0xF0u);
  EXPECT_LT(red(1, 3, 4), 0x10u);
  EXPECT_LT(red(kRuleWidth - 1, 3, 4), 0x10u);
  EXPECT_EQ(red(50, 4, 4), 0u);
}

}  // namespace
}  // namespace gui::test
