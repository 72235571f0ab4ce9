// The widget tree: placement, fitting, hit tests, observers and ownership.
#include <gtest/gtest.h>

#include "gui/toolkit/core/layout.h"
#include "gui/toolkit/core/update_list.h"
#include "tests/toolkit/fixture.h"

namespace gui::test {
namespace {

using WidgetTest = Session;

TEST_F(WidgetTest, ChildInheritsForegroundAndAnchorsCentre) {
  CWidget* parent = new CWidget(content());
  parent->SetSize(300, 100);
  parent->SetForeground(0xFFFFFFFF);
  CWidget* child = new CWidget(parent);
  EXPECT_EQ(child->foreground(), 0xFFFFFFFFu);
  child->SetWidth(101);
  child->SetAnchors(Anchor::Centre, Anchor::Far);
  child->SetHeight(10);
  child->SetMargins(0, 5);
  // The odd width makes the centring round: (300 - 101) / 2 is 99.5 and the expected left is 99.
  // Top counts from the far edge, taking off both height and margin: 100 - 10 - 5 = 85.
  child->ApplyAnchors();
  EXPECT_EQ(child->left(), 99);
  EXPECT_EQ(child->top(), 85);
}

TEST_F(WidgetTest, FitToChildrenIgnoresHiddenChildrenAndAddsPadding) {
  CWidget* box = new CWidget(content());
  box->SetAutoSize(false, true, false);
  box->SetPadding(4, 4);
  CWidget* a = new CWidget(box);
  a->SetPosition(100, 0);
  a->SetSize(20, 10);
  CWidget* hidden = new CWidget(box);
  hidden->SetPosition(300, 0);
  hidden->SetSize(20, 10);
  hidden->SetVisible(false);
  box->FitToChildren();
  // The visible child ends at 100 + 20 = 120, and the two paddings of 4 make 128. Counting the
  // hidden child would give 300 + 20 + 8 = 328.
  EXPECT_EQ(box->width(), 128);
}

TEST_F(WidgetTest, AbsolutePositionFollowsTheOrigin) {
  CWidget* outer = new CWidget(content());
  outer->SetPosition(10, 20);
  CWidget* inner = new CWidget(outer);
  inner->SetPosition(5, 5);
  // The origin moves after the inner widget was placed, so a position cached at placement would
  // still read 15 and 25.
  outer->SetPosition(50, 60);
  EXPECT_EQ(inner->AbsoluteX(), 55);
  EXPECT_EQ(inner->AbsoluteY(), 65);
}

TEST_F(WidgetTest, HitTestFindsTopmostAcceptingAndRespectsClipping) {
  ProbeContainer* under = Probe(10, 10, 50, 50);
  ProbeContainer* over = Probe(30, 30, 50, 50);
  // The point lies in both probes, which overlap from 30 to 60 on each axis, and the one added
  // later wins.
  EXPECT_EQ(content()->HitTest(40, 40, HitFilter::AcceptingOnly), over->widget());
  EXPECT_EQ(content()->HitTest(15, 15, HitFilter::AcceptingOnly), under->widget());

  CWidget* clipper = new CWidget(content());
  clipper->SetPosition(200, 10);
  clipper->SetSize(20, 20);
  clipper->SetClipChildren(true);
  ProbeContainer* sticking_out = Probe(0, 0, 80, 80, 0, clipper);
  // The probe reaches from 200 to 280 across, so the point is inside it but outside the clipper,
  // which ends at 220. The hit falls through to the content widget.
  EXPECT_EQ(content()->HitTest(250, 50, HitFilter::AcceptingOnly), content());
  EXPECT_EQ(content()->HitTest(205, 15, HitFilter::AcceptingOnly), sticking_out->widget());
}

TEST_F(WidgetTest, RemovingTheLastReferenceDestroysTheSubtree) {
  // Weak pointers keep nothing alive, so the tree's own references decide when both widgets go.
  CWeakPtr<CWidget> child, grandchild;
  {
    CWidget* c = new CWidget(content());
    child = c;
    grandchild = new CWidget(c);
  }
  ASSERT_TRUE(grandchild);
  content()->RemoveChild(child.get());
  EXPECT_FALSE(child);
  EXPECT_FALSE(grandchild);
}

// The layout is told once the child is out, while the child is still whole.
TEST_F(WidgetTest, LayoutSeesARemovedChildBeforeItIsFreed) {
  struct Recorder : CLayout {
    void ChildRemoved(CWidget& widget, CWidget& child) override { width_seen = child.width(); }
    // Starts at a value no width set here can match, so a callback that did not come would show.
    int32_t width_seen = -1;
  };
  CRefPtr<Recorder> layout = new Recorder;
  CWidget* box = new CWidget(content());
  box->SetLayout(layout.get());
  CWidget* child = new CWidget(box);
  child->SetWidth(33);
  box->RemoveChild(child);
  EXPECT_EQ(layout->width_seen, 33);
}

TEST_F(WidgetTest, ObserversAreMarkedByMaskAndRunOnceOnThePass) {
  struct Counter : CUpdateNode {
    using CUpdateNode::CUpdateNode;
    void Run() override { runs++; }
    int runs = 0;
  };
  CRefPtr<Counter> x_watch = new Counter(&context->updates());
  CRefPtr<Counter> size_watch = new Counter(&context->updates());
  CWidget* w = new CWidget(content());
  w->AddObserver(x_watch.get(), observe::kX);
  w->AddObserver(size_watch.get(), observe::kWidth | observe::kHeight);
  w->SetLeft(5);
  // Two changes before one pass still give one run of the x observer. The change of top matches
  // neither mask.
  w->SetLeft(6);
  w->SetTop(7);
  Passes(1);
  EXPECT_EQ(x_watch->runs, 1);
  EXPECT_EQ(size_watch->runs, 0);
  w->SetWidth(3);
  Passes(1);
  EXPECT_EQ(size_watch->runs, 1);
  // A widget that goes before its observers leaves them unharmed.
  content()->RemoveChild(w);
  Passes(1);
}

TEST_F(WidgetTest, KeepInsideMovesTheWidgetBackIntoItsClippingAncestor) {
  CWidget* w = new CWidget(content());
  w->SetKeepInside(true);
  w->SetPosition(300, 230);
  // The widget grows after it was placed, and no call asks for the correction. It ends flush with
  // the edges: 280 + 40 = 320 and 220 + 20 = 240.
  w->SetSize(40, 20);
  EXPECT_EQ(w->left(), 280);
  EXPECT_EQ(w->top(), 220);
}

}  // namespace
}  // namespace gui::test
