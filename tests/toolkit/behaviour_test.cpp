// Drag, fling and resize behaviours driven by scripted pointer states and the hand-moved clock.
#include <gtest/gtest.h>

#include "gui/toolkit/behaviour/bounded_dragger.h"
#include "gui/toolkit/behaviour/fling_scroller.h"
#include "tests/toolkit/fixture.h"

namespace gui::test {
namespace {

// A scroll view's content that flings vertically, as the styled container drives its behaviours.
class FlingContent : public CContainer {
 public:
  explicit FlingContent(CWidget* parent) : CContainer(parent) {
    widget()->SetAcceptsPointer(true);
    fling.SetTarget(widget());
    fling.SetAxis(DragAxis::Vertical);
  }
  void OnPress(const PointerArgs&) override { fling.Press(); }
  void OnRelease(const PointerArgs&) override { fling.Release(); }
  CFlingScroller fling;
};

class BehaviourTest : public Session {
 protected:
  void SetUp() override {
    content_ = new FlingContent(content());
    content_->widget()->SetSize(100, 1000);
  }
  // Presses at (50, y), then moves `steps` times by `dy`, `ms` apart, and releases where it stopped.
  void Drag(int32_t y, int32_t dy, int steps, uint64_t ms) {
    pointer.Left(50, y);
    Passes(1);
    for (int i = 1; i <= steps; i++) {
      clock.now += ms;
      pointer.Left(50, y + i * dy);
      Passes(1);
    }
    pointer.Move(50, y + steps * dy);
    Passes(1);
  }
  FlingContent* content_ = nullptr;
};

TEST_F(BehaviourTest, ShortDragMovesButDoesNotFling) {
  Drag(100, 2, 4, 10);
  EXPECT_EQ(content_->widget()->top(), 8);
  EXPECT_FALSE(content_->fling.gliding());
  // Four quick moves far from the start are too few samples to decide a fling.
  Drag(100, 14, 4, 10);
  EXPECT_EQ(content_->widget()->top(), 64);
  EXPECT_FALSE(content_->fling.gliding());
}

TEST_F(BehaviourTest, QuickFlickGlidesOnAndDecelerates) {
  Drag(100, 14, 5, 10);  // 1400 pixels per second downward
  int32_t start = content_->widget()->top();
  EXPECT_EQ(start, 70);
  ASSERT_TRUE(content_->fling.gliding());
  EXPECT_EQ(content_->fling.GlideMs(), 1000u);
  EXPECT_EQ(content_->fling.EndY(), start + 700);
  clock.now += 500;
  Passes(1);
  EXPECT_EQ(content_->widget()->top(), start + 525);  // ease-out: 3/4 of the way at half time
  clock.now += 600;
  Passes(2);
  EXPECT_EQ(content_->widget()->top(), start + 700);
  EXPECT_FALSE(content_->fling.gliding());
}

TEST_F(BehaviourTest, SlowFlickGlidesHalfASecondAndSnaps) {
  content_->fling.SetSnap(Snap::On, 0, 100);
  Drag(100, 7, 5, 20);  // 350 pixels per second
  EXPECT_EQ(content_->fling.GlideMs(), 500u);
  // 35 + 43 = 78 lies nearest to the grid line at 100.
  EXPECT_EQ(content_->fling.EndY(), 100);
}

TEST_F(BehaviourTest, LimitsHold) {
  DragLimits limits;
  limits.max_y = 20;
  content_->fling.SetLimits(limits);
  Drag(100, 14, 5, 10);
  clock.now += 2000;
  Passes(3);
  EXPECT_EQ(content_->widget()->top(), 20);
}

// A release that bubbles up without a press of this behaviour neither flings nor touches the target.
TEST_F(BehaviourTest, ReleaseWithoutItsOwnPressDoesNothing) {
  content_->fling.Release();
  EXPECT_FALSE(content_->fling.gliding());
  EXPECT_FALSE(content_->fling.tracker().active());
}

TEST_F(BehaviourTest, CancelledPointerInputEndsTheDrag) {
  pointer.Left(50, 100);
  pointer.Left(50, 110);
  Passes(2);
  ASSERT_TRUE(content_->fling.tracker().active());
  app().CancelPointerInput();
  EXPECT_FALSE(content_->fling.tracker().active());
  int32_t top = content_->widget()->top();
  pointer.Left(50, 200);
  Passes(1);
  EXPECT_EQ(content_->widget()->top(), top);
}

TEST_F(BehaviourTest, TargetDestroyedMidGlide) {
  Drag(100, 14, 5, 10);
  ASSERT_TRUE(content_->fling.gliding());
  CWeakPtr<CWidget> gone(content_->widget());
  content_->widget()->RemoveFromParent();
  EXPECT_FALSE(gone);
  clock.now += 300;
  Passes(3);
}

TEST_F(BehaviourTest, ResizeStopsAtItsMinimum) {
  CWidget* box = new CWidget(content());
  box->SetSize(100, 100);
  CBoundedDragger resize;
  resize.SetTarget(box);
  resize.SetAxis(ResizeAxis::Width);
  DragLimits limits;
  limits.min_x = 50;
  resize.SetLimits(limits);
  pointer.Left(150, 150);
  Passes(1);
  resize.Press();
  pointer.Left(10, 150);
  Passes(1);
  EXPECT_EQ(box->width(), 50);
  resize.Release();
}

}  // namespace
}  // namespace gui::test
