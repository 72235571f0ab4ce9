// The fan curve editor and the curve chart: dragged points stay ordered, the tooltip, commit and revert, and
// which line each profile and mode draws.
#include "gui/controls/entry/push_button_container.h"
#include "gui/controls/graph/curve_chart_container.h"
#include "gui/controls/graph/fan_curve_container.h"
#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"
#include "gui/toolkit/render/compositor.h"
#include "gui/toolkit/text/label_box.h"
#include "tests/controls/controls_fixture.h"

namespace gui::test {
namespace {

using Line = std::vector<std::pair<int32_t, int32_t>>;
constexpr int32_t kPointSize = 10;

// A manual curve in pixels: temperatures 0, 10, 20, 30, 50 degrees; duties from low (y 200) to full (y 0).
FanCurveSet ManualSet() {
  FanCurveSet set;
  set.SetWord(FanCurveSet::kFanId, 14);
  set.SetWord(FanCurveSet::kProfile, uint32_t(FanProfile::Manual));
  const int32_t t[] = {0, 10, 20, 30, 50}, d[] = {200, 150, 100, 50, 0};
  for (size_t i = 0; i < 5; i++) {
    set.SetPoint(FanCurveSet::kManualCurve, i, CCurvePointLayout::Pixels(t[i]), d[i]);
    set.SetPoint(0, i, CCurvePointLayout::Pixels(t[i]), 240 - 40 * int32_t(i));
  }
  return set;
}

class FanCurveTest : public ControlsSession {
 protected:
  CFanCurveContainer* Make(const FanCurveSet& set) {
    auto* editor = new CFanCurveContainer(content());
    editor->widget()->SetSize(515, 266);
    bytes_ = set.Bytes();
    AttributeEntry a{attribute::kFanCurves, bytes_};
    editor->ApplyAttributes({&a, 1});
    Bind(editor, false);
    for (size_t i = 0; i < 5; i++) {
      auto* p = new CPushButtonContainer(editor->pointLayer());
      p->widget()->SetSize(kPointSize, kPointSize);
      p->widget()->SetPosition(set.T(FanCurveSet::kManualCurve, i), set.D(FanCurveSet::kManualCurve, i));
    }
    editor->SetProfile(FanProfile::Manual);
    Settle();
    return editor;
  }
  CWidget* Point(CFanCurveContainer* e, size_t i) { return e->pointLayout()->point(i); }
  // Drags point i by (dx, dy) with the pointer.
  void Drag(CFanCurveContainer* e, size_t i, int32_t dx, int32_t dy) {
    CWidget* p = Point(e, i);
    int32_t x = p->AbsoluteX() + kPointSize / 2, y = p->AbsoluteY() + kPointSize / 2;
    pointer.Move(x, y);
    pointer.Left(x, y);
    Passes(1);
    constexpr int kSteps = 10;
    for (int s = 1; s <= kSteps; s++) {
      pointer.Left(x + dx * s / kSteps, y + dy * s / kSteps);
      Passes(1);
    }
    pointer.Move(x + dx, y + dy);
    Settle();
  }
  int32_t Degrees(CFanCurveContainer* e, size_t i) {
    return CCurvePointLayout::Temperature(Point(e, i)->left());
  }
  std::array<uint8_t, FanCurveSet::kBytes> bytes_{};
};

TEST_F(FanCurveTest, DraggedPointsKeepTheCurveOrdered) {
  CFanCurveContainer* e = Make(ManualSet());
  EXPECT_FALSE(Point(e, 0)->visible());
  EXPECT_FALSE(Point(e, 4)->visible());
  EXPECT_TRUE(Point(e, 2)->visible());

  // Point 2 onto point 1: five degrees above it.
  Drag(e, 2, -CCurvePointLayout::Pixels(15), 0);
  EXPECT_EQ(Degrees(e, 2), 15);
  // Point 3 past point 4: point 4's temperature.
  Drag(e, 3, CCurvePointLayout::Pixels(25), 0);
  EXPECT_EQ(Degrees(e, 3), 50);
  // Point 1 left of point 0: point 0's temperature, no gap.
  Drag(e, 1, -60, 0);
  EXPECT_EQ(Degrees(e, 1), 0);
  EXPECT_EQ(owner.Codes().back(), owner_event::kChosen);
  EXPECT_TRUE(e->changed());
}

TEST_F(FanCurveTest, DutyNeverFallsAsTemperatureRises) {
  CFanCurveContainer* e = Make(ManualSet());
  // Point 2 above point 3 raises point 3; point 4 is hidden and stays.
  Drag(e, 2, 0, -70);
  EXPECT_EQ(Point(e, 2)->top(), 30);
  EXPECT_EQ(Point(e, 3)->top(), 30);
  EXPECT_EQ(Point(e, 4)->top(), 0);
  // Point 2 below point 1 lowers point 1.
  Drag(e, 2, 0, 150);
  EXPECT_EQ(Point(e, 2)->top(), 180);
  EXPECT_EQ(Point(e, 1)->top(), 180);
  // Not below the (hidden) minimum point, not below the box.
  Drag(e, 2, 0, 50);
  EXPECT_EQ(Point(e, 2)->top(), 200);
}

TEST_F(FanCurveTest, OtherProfilesShowNoPointsAndRunNoChecks) {
  CFanCurveContainer* e = Make(ManualSet());
  e->SetProfile(FanProfile::Silent);
  for (size_t i = 0; i < 5; i++) EXPECT_FALSE(Point(e, i)->visible());
  EXPECT_FALSE(e->pointLayout()->active());
  Point(e, 2)->SetLeft(0);
  Settle();
  EXPECT_EQ(Point(e, 2)->left(), 0);
  e->SetProfile(FanProfile::Standard);
  Passes(2);
  ASSERT_EQ(e->drawn().size(), 1u);
  EXPECT_EQ(e->drawn()[0].size(), 8u);
  EXPECT_EQ(e->drawn()[0][2], (std::pair<int32_t, int32_t>{0, 240}));  // curve 0, first point
}

TEST_F(FanCurveTest, CommitRevertAndTheFanOffLine) {
  CFanCurveContainer* e = Make(ManualSet());
  Drag(e, 2, 0, -20);
  ASSERT_EQ(Point(e, 2)->top(), 80);
  e->RevertPoints();
  Settle();
  EXPECT_EQ(Point(e, 2)->top(), 100);
  EXPECT_FALSE(e->changed());
  Drag(e, 2, 0, -20);
  e->SetFanOff(true);
  e->CommitPoints();
  EXPECT_EQ(e->curves().D(FanCurveSet::kManualCurve, 2), 80);
  EXPECT_TRUE(e->curves().FanOff());
  EXPECT_FALSE(e->changed());
  e->widget()->RequestRender();
  Passes(2);
  ASSERT_EQ(e->drawn().size(), 2u);
  const Line& committed = e->drawn()[0];
  // Along the bottom up to T1, then up to D1.
  int32_t h = e->client()->height(), t1 = Point(e, 1)->left();
  EXPECT_EQ(committed[0], (std::pair<int32_t, int32_t>{0, h}));
  EXPECT_EQ(committed[1], (std::pair<int32_t, int32_t>{t1, h}));
  EXPECT_EQ(committed[2], (std::pair<int32_t, int32_t>{t1, 150}));
}

TEST_F(FanCurveTest, TooltipReadsDegreesAndDuty) {
  EXPECT_EQ(CFanCurveContainer::TooltipText(CCurvePointLayout::Pixels(40), 123),
            u"Temperature: 40\u00B0C\nFan Power Duty: 50%");
}

// A tooltip needs 115 pixels to the screen's right edge from the pointer; with less, none is shown.
TEST_F(FanCurveTest, TheTooltipShowsOnlyWhereItFits) {
  auto* tip = new CLabelBox(context->ScreenRoot(), 1.0f);
  context->compositor().SetTooltip(tip->widget());
  struct Case {
    int32_t room;  // from the pointer at the end of the drag to the screen's right edge
    bool shown;
  } cases[] = {{116, true}, {115, false}, {15, false}};
  for (const Case& c : cases) {
    CFanCurveContainer* e = Make(ManualSet());
    CWidget* p = Point(e, 3);
    e->widget()->SetLeft(int32_t(kWidth) - c.room - kPointSize / 2 - p->left());
    Settle();
    int32_t x = p->AbsoluteX() + kPointSize / 2, y = p->AbsoluteY() + kPointSize / 2;
    pointer.Move(x, y);
    pointer.Left(x, y);
    Passes(1);
    pointer.Left(x, y - 10);
    Passes(2);
    EXPECT_EQ(tip->widget()->visible(), c.shown) << c.room;
    if (c.shown) {
      EXPECT_LE(tip->widget()->left() + tip->widget()->width(), int32_t(kWidth));
      EXPECT_EQ(tip->widget()->top(), y - 10 + CFanCurveContainer::kTooltipBelow);
    }
    pointer.Move(x, y - 10);
    Settle();
    EXPECT_FALSE(tip->widget()->visible());  // gone with the release
    e->widget()->RemoveFromParent();
  }
}

class ChartTest : public ControlsSession {
 protected:
  CCurveChartContainer* Make(uint8_t mode, uint16_t full_scale, const FanCurveSet& set, uint32_t width) {
    auto* chart = new CCurveChartContainer(content());
    chart->widget()->SetSize(int32_t(width), 100);
    params_.fill(0);
    params_[0] = mode;
    params_[6] = uint8_t(full_scale), params_[7] = uint8_t(full_scale >> 8);
    bytes_ = set.Bytes();
    width_ = Le(width, 4);
    std::vector<AttributeEntry> a{
        {attribute::kWidth, width_}, {attribute::kChartParameters, params_}, {attribute::kFanCurves, bytes_}};
    chart->ApplyAttributes(a);
    return chart;
  }
  std::array<uint8_t, 16> params_{};
  std::array<uint8_t, FanCurveSet::kBytes> bytes_{};
  std::vector<uint8_t> width_;
};

TEST_F(ChartTest, CurveModeDrawsTheProfilesCurve) {
  FanCurveSet set = ManualSet();
  CCurveChartContainer* chart = Make(1, 100, set, 200);
  chart->PushSample(50);  // ignored in curve mode
  Passes(2);
  ASSERT_EQ(chart->drawn().size(), 8u);
  // Manual: the line leaves the left edge at D1's height.
  EXPECT_EQ(chart->drawn()[1], (std::pair<int32_t, int32_t>{0, 150}));
  // A profile word that names no curve draws nothing.
  set.SetWord(FanCurveSet::kProfile, 7);
  CCurveChartContainer* unknown = Make(1, 100, set, 200);
  Passes(2);
  EXPECT_TRUE(unknown->drawn().empty());
}

TEST_F(ChartTest, GraphModeScrollsItsSamples) {
  CCurveChartContainer* chart = Make(0, 100, FanCurveSet(), 4);
  Passes(2);
  ASSERT_EQ(chart->drawn().size(), 4u);
  for (auto [x, y] : chart->drawn()) EXPECT_EQ(y, 100);  // all zero: flat along the bottom
  chart->PushSample(50);
  chart->PushSample(100);
  Passes(2);
  EXPECT_EQ(chart->drawn()[2].second, 50);
  EXPECT_EQ(chart->drawn()[3].second, 0);
  // No full-scale value: nothing to draw, and no division by it.
  CCurveChartContainer* unscaled = Make(0, 0, FanCurveSet(), 4);
  Passes(2);
  EXPECT_TRUE(unscaled->drawn().empty());
}

}  // namespace
}  // namespace gui::test
