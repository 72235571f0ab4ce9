// The progress bar's width against its total, the separator's line, and the alignments that a caption and a
// one-of keep across attribute lists.
#include "gui/controls/choice/one_of_container.h"
#include "gui/controls/display/caption_container.h"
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

// A second attribute list that does not name the label's alignments leaves them as the first one set them.
TEST_F(DisplayControlsTest, AlignmentsNotNamedAgainAreKept) {
  const std::vector<uint8_t> centred{1}, bottom{2}, colour = Le(0xFF112233, 4);
  auto* caption = new CCaptionContainer(content());
  AttributeEntry aligned[] = {{attribute::kTextAlignment, centred},
                              {CCaptionContainer::kVerticalAlignment, bottom}};
  AttributeEntry coloured[] = {{attribute::kTextColour, colour}};
  caption->ApplyAttributes(aligned);
  caption->ApplyAttributes(coloured);
  EXPECT_EQ(caption->label()->horizontal(), HorizontalAlign::Centre);
  EXPECT_EQ(caption->label()->vertical(), VerticalAlign::Bottom);

  auto* box = new COneOfContainer(content());
  AttributeEntry box_aligned[] = {{attribute::kOneOfVerticalAlign, bottom}};
  box->ApplyAttributes(box_aligned);
  box->ApplyAttributes(coloured);
  EXPECT_EQ(box->label()->vertical(), VerticalAlign::Bottom);
}

}  // namespace
}  // namespace gui::test
