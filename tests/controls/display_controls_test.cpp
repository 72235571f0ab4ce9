// The progress bar's width against its total, and the separator's line.
#include "gui/controls/display/progress_bar_container.h"
#include "gui/controls/display/separator_container.h"
#include "gui/toolkit/core/separator_line.h"
#include "gui/toolkit/core/widget.h"
#include "tests/controls/controls_fixture.h"

namespace gui::test {
namespace {

using DisplayControlsTest = ControlsSession;

TEST_F(DisplayControlsTest, ProgressBarWidth) {
  struct Case {
    int32_t width;
    uint32_t value, total;
    int32_t bar;
  };
  const Case cases[] = {
      {202, 50, 0, 100},           // a total of 0 counts as 100
      {302, 1, 3, 99},             // 33 percent
      {102, 0xFFFFFFFF, 10, 100},  // more than the total fills the box, no wrap-around
      {102, 0, 10, 0},
  };
  for (const Case& c : cases) {
    auto* bar = new CProgressBarContainer(content());
    bar->widget()->SetSize(c.width, 20);
    bar->SetProgress(Le(c.value, 4), c.total);
    EXPECT_EQ(bar->bar()->width(), c.bar) << c.value << "/" << c.total;
    EXPECT_EQ(bar->bar()->background(), CProgressBarContainer::kBarColour);
    bar->widget()->RemoveFromParent();
  }
}

TEST_F(DisplayControlsTest, SeparatorDrawsATwoPixelLineAcrossItsMiddle) {
  auto* separator = new CSeparatorContainer(content());
  separator->widget()->SetPosition(0, 100);
  separator->widget()->SetSize(200, 10);
  separator->ApplyAttributes({});
  EXPECT_EQ(separator->line()->foreground(), CSeparatorContainer::kDefaultColour);
  EXPECT_TRUE(separator->line()->container()->IsKind(CSeparatorLine::kKind));
  auto grey = Le(0xFF777777, 4);
  AttributeEntry colour{attribute::kTextColour, grey};
  separator->ApplyAttributes({&colour, 1});
  Passes(2);
  EXPECT_EQ(display.Pixel(100, 105) & 0xFFFFFF, 0x777777u);
  EXPECT_EQ(display.Pixel(199, 106) & 0xFFFFFF, 0x777777u);
  EXPECT_NE(display.Pixel(100, 104) & 0xFFFFFF, 0x777777u);
  EXPECT_NE(display.Pixel(100, 107) & 0xFFFFFF, 0x777777u);
}

}  // namespace
}  // namespace gui::test
