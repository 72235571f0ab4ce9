// Rendering, composing and what reaches the display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "gui/toolkit/render/screen.h"
#include "tests/toolkit/fixture.h"

namespace gui::test {
namespace {

using CompositorTest = Session;

constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kHalfGreen = 0x8000FF00;

// A plain widget at its place in the parent: the holder of a case's probes.
CWidget* Box(CWidget* parent, int32_t x, int32_t y, int32_t width, int32_t height) {
  auto* box = new CWidget(parent);
  box->SetPosition(x, y);
  box->SetSize(width, height);
  return box;
}

TEST_F(CompositorTest, OverlappingInvalidationsMergeAndOffScreenAddsNothing) {
  CCompositor& c = context->compositor();
  c.InvalidateArea(Rect{10, 10, 50, 50});
  c.InvalidateArea(Rect{40, 40, 80, 80});
  ASSERT_EQ(c.DirtyRects().size(), 1u);
  EXPECT_EQ(c.DirtyRects()[0], (Rect{10, 10, 80, 80}));
  c.InvalidateArea(Rect{-100, -100, -10, -10});
  EXPECT_EQ(c.DirtyRects().size(), 1u);
}

TEST_F(CompositorTest, TooManySeparateAreasRepaintTheWholeScreen) {
  CCompositor& c = context->compositor();
  for (int32_t i = 0; i <= int32_t(kDirtyRectLimit); i++) c.InvalidateArea(Rect::At(i * 7, 0, 3, 3));
  ASSERT_EQ(c.DirtyRects().size(), 1u);
  EXPECT_EQ(c.DirtyRects()[0], (Rect{0, 0, int32_t(kWidth), int32_t(kHeight)}));
}

TEST_F(CompositorTest, RotatedAndGlowingWidgetsWidenTheirArea) {
  CWidget* w = Box(content(), 100, 100, 40, 20);
  Passes(1);
  w->SetGlow(true, 6);
  ASSERT_EQ(context->compositor().DirtyRects().size(), 1u);
  EXPECT_EQ(context->compositor().DirtyRects()[0], (Rect{94, 94, 146, 126}));
  Passes(1);
  w->SetGlow(false, 0);
  Passes(1);
  w->SetPivot(20, 10);
  Passes(1);
  w->SetAngle(90);
  // Turned a quarter about its centre, the 40 x 20 box spans 20 x 40 around (120, 110), plus a pixel.
  Rect dirty = context->compositor().DirtyRects()[0];
  EXPECT_LE(dirty.top, 89);
  EXPECT_GE(dirty.bottom, 131);
}

TEST_F(CompositorTest, IdlePassBlitsNothing) {
  Probe(10, 10, 50, 50, kRed);
  Passes(2);
  display.blits.clear();
  Passes(5);
  EXPECT_TRUE(display.blits.empty());
}

TEST_F(CompositorTest, ContentIsDrawnAndOnlyTheChangedAreaIsSent) {
  ProbeContainer* a = Probe(10, 10, 50, 50, kRed);
  Probe(100, 10, 50, 50, kBlue);
  Passes(1);
  EXPECT_EQ(display.Pixel(20, 20), kRed);
  EXPECT_EQ(display.Pixel(120, 20), kBlue);
  display.blits.clear();
  a->colour = kBlue;
  a->widget()->RequestRender();
  Passes(1);
  EXPECT_EQ(display.Pixel(20, 20), kBlue);
  EXPECT_EQ(display.BlittedPixels(), 50u * 50u);
}

// Two dirty rectangles that overlap a translucent widget must not blend it twice.
TEST_F(CompositorTest, TranslucentPixelsBlendOnceWhereDirtyAreasOverlap) {
  Probe(0, 0, int32_t(kWidth), int32_t(kHeight), kBlue);
  Probe(50, 50, 100, 100, kHalfGreen);
  Passes(1);
  uint32_t once = display.Pixel(100, 100);
  display.blits.clear();
  context->compositor().InvalidateArea(Rect{60, 60, 120, 120});
  context->compositor().InvalidateArea(Rect{100, 100, 140, 140});
  context->compositor().InvalidateArea(Rect{90, 90, 110, 110});
  Passes(1);
  EXPECT_EQ(display.Pixel(100, 100), once);
  EXPECT_LE(display.BlittedPixels(), 80u * 80u);
  display.SavePng("toolkit_translucent.png");
}

TEST_F(CompositorTest, HidingOrRemovingAWidgetClearsItsPixels) {
  Probe(0, 0, int32_t(kWidth), int32_t(kHeight), kBlue);
  ProbeContainer* red = Probe(10, 10, 30, 30, kRed);
  ProbeContainer* other = Probe(60, 10, 30, 30, kRed);
  Passes(1);
  red->widget()->SetVisible(false);
  Passes(1);
  EXPECT_EQ(display.Pixel(20, 20), kBlue);
  other->widget()->RemoveFromParent();
  Passes(1);
  EXPECT_EQ(display.Pixel(70, 20), kBlue);
}

TEST_F(CompositorTest, ChildrenOutsideAClippingParentAreNotPainted) {
  Probe(0, 0, int32_t(kWidth), int32_t(kHeight), kBlue);
  CWidget* clip = Box(content(), 100, 100, 20, 20);
  clip->SetClipChildren(true);
  Probe(0, 0, 60, 60, kRed, clip);
  Passes(1);
  EXPECT_EQ(display.Pixel(110, 110), kRed);
  EXPECT_EQ(display.Pixel(130, 130), kBlue);
}

// Switching the clip on or off repaints what the children cover outside the parent, grandchildren too.
TEST_F(CompositorTest, SwitchingTheClipRepaintsWhatSticksOut) {
  Probe(0, 0, int32_t(kWidth), int32_t(kHeight), kBlue);
  CWidget* clip = Box(content(), 100, 100, 20, 20);
  ProbeContainer* child = Probe(0, 0, 10, 10, kRed, clip);
  Probe(0, 0, 60, 60, kRed, child->widget());
  Passes(1);
  ASSERT_EQ(display.Pixel(150, 150), kRed);
  clip->SetClipChildren(true);
  Passes(1);
  EXPECT_EQ(display.Pixel(150, 150), kBlue);
  EXPECT_EQ(display.Pixel(110, 110), kRed);
  clip->SetClipChildren(false);
  Passes(1);
  EXPECT_EQ(display.Pixel(150, 150), kRed);
}

TEST_F(CompositorTest, WidgetsOffScreenGiveUpTheirSurfacesAndComeBack) {
  ProbeContainer* p = Probe(10, 10, 30, 30, kRed);
  Passes(1);
  ASSERT_NE(p->widget()->surface(), nullptr);
  p->widget()->SetLeft(-100);
  Passes(1);
  EXPECT_EQ(p->widget()->surface(), nullptr);
  p->widget()->SetLeft(200);
  Passes(1);
  EXPECT_EQ(display.Pixel(210, 20), kRed);
}

// A screen dimmed by a translucent black (the colour opaque, the widget at alpha 70) is one solid fill: no
// screen-sized surface, and the pixels beneath darkened exactly as a composed surface would darken them.
TEST_F(CompositorTest, ATranslucentColourLayerIsPaintedAsAFillWithoutASurface) {
  Probe(0, 0, int32_t(kWidth), int32_t(kHeight), kBlue);
  auto* dim = new CWidget(content());
  dim->SetSize(int32_t(kWidth), int32_t(kHeight));
  dim->SetBackground(0xFF000000);
  dim->SetAlpha(70);
  CWidget* half = Box(content(), 10, 10, 20, 20);
  half->SetBackground(kHalfGreen);
  Passes(1);
  EXPECT_EQ(dim->surface(), nullptr);
  EXPECT_EQ(half->surface(), nullptr);
  // Blue under 70/255 black, then half green over that (cairo's rounding: within one step).
  auto near = [](uint32_t got, uint32_t want) {
    for (int shift = 0; shift < 32; shift += 8)
      if (std::abs(int(got >> shift & 0xFF) - int(want >> shift & 0xFF)) > 1) return false;
    return true;
  };
  EXPECT_PRED2(near, display.Pixel(200, 200), 0xFF0000B9u);
  EXPECT_PRED2(near, display.Pixel(20, 20), 0xFF00805Cu);
  // Taken away, the fill leaves the pixels beneath as they were.
  dim->SetVisible(false);
  Passes(1);
  EXPECT_EQ(display.Pixel(200, 200), kBlue);
}

// A flattened widget paints its subtree from one image, cut at its edges, and composes that image again
// when something in the subtree is drawn anew, moves or goes.
TEST_F(CompositorTest, FlattenedSubtreeIsPaintedFromOneImageKeptUpToDate) {
  Probe(0, 0, int32_t(kWidth), int32_t(kHeight), kBlue);
  CWidget* group = Box(content(), 100, 100, 60, 60);
  group->SetFlattenChildren(true);
  ProbeContainer* child = Probe(10, 10, 20, 20, kRed, group);
  Probe(50, 50, 30, 30, kRed, group);  // sticks out of the group by 20 pixels each way
  Passes(1);
  ASSERT_NE(group->FlattenedImage(), nullptr);
  EXPECT_EQ(display.Pixel(115, 115), kRed);
  EXPECT_EQ(display.Pixel(155, 155), kRed);
  EXPECT_EQ(display.Pixel(170, 170), kBlue);  // cut at the group's edge

  child->colour = 0xFF00FF00;
  child->widget()->RequestRender();
  Passes(1);
  EXPECT_EQ(display.Pixel(115, 115), 0xFF00FF00u);
  child->widget()->SetLeft(30);
  Passes(1);
  EXPECT_EQ(display.Pixel(115, 115), kBlue);
  EXPECT_EQ(display.Pixel(135, 115), 0xFF00FF00u);
  child->widget()->RemoveFromParent();
  Passes(1);
  EXPECT_EQ(display.Pixel(135, 115), kBlue);
  // Children put in another order overlap the other way.
  ProbeContainer* under = Probe(40, 40, 20, 20, 0xFF00FF00, group);
  Passes(1);
  EXPECT_EQ(display.Pixel(155, 155), 0xFF00FF00u);
  group->ReorderChildren({under->widget(), group->children().front().get()});
  Passes(1);
  EXPECT_EQ(display.Pixel(155, 155), kRed);

  group->SetAlpha(128);
  Passes(1);
  uint32_t blended = display.Pixel(155, 155);
  EXPECT_NE(blended, kRed);
  EXPECT_NE(blended, kBlue);
}

// A frosted widget blurs what lies behind it; while it is shown every paint pass covers the whole screen,
// so that what it blurs is freshly composed.
TEST_F(CompositorTest, BlurBehindBlursTheScreenBeneathAndRepaintsItWhole) {
  Probe(0, 0, int32_t(kWidth), int32_t(kHeight), kBlue);
  Probe(100, 100, 40, 40, kRed);
  ProbeContainer* pane = Probe(90, 90, 80, 80, 0x20FFFFFF);
  pane->widget()->SetBlurBehind(true);
  pane->widget()->SetVisible(false);
  Passes(1);
  // Shown, it turns the pass that paints its own area into one whole-screen compose and copy.
  display.blits.clear();
  pane->widget()->SetVisible(true);
  Passes(1);
  EXPECT_EQ(display.BlittedPixels(), uint64_t(kWidth) * kHeight);
  display.SavePng("toolkit_blur_behind.png");
  // Red and blue run into each other across the red square's edge; far away the blue stays.
  uint32_t edge = display.Pixel(100, 120);
  EXPECT_NE(edge & 0xFF0000, 0u);
  EXPECT_NE(edge & 0xFF, 0u);
  uint32_t far = display.Pixel(10, 10);

  display.blits.clear();
  context->compositor().InvalidateArea(Rect{0, 0, 5, 5});
  Passes(1);
  EXPECT_EQ(display.BlittedPixels(), uint64_t(kWidth) * kHeight);
  EXPECT_EQ(display.Pixel(100, 120), edge);  // blurred once again from fresh pixels, not twice
  EXPECT_EQ(display.Pixel(10, 10), far);

  pane->widget()->SetVisible(false);
  Passes(2);
  display.blits.clear();
  context->compositor().InvalidateArea(Rect{0, 0, 5, 5});
  Passes(1);
  EXPECT_EQ(display.BlittedPixels(), 25u);
  EXPECT_EQ(display.Pixel(120, 120), kRed);
}

TEST_F(CompositorTest, NestedAlphaMultiplies) {
  CWidget* outer = new CWidget(content());
  outer->SetAlpha(128);
  CWidget* inner = new CWidget(outer);
  inner->SetAlpha(128);
  EXPECT_EQ(inner->EffectiveAlpha(), 64);
}

// A widget with a negative or huge size gets no surface and draws nothing; the pass goes on.
TEST_F(CompositorTest, ImpossibleSizesDrawNothing) {
  Probe(10, 10, -5, 40, kRed);
  Probe(10, 10, 100000, 4, kRed);
  Passes(2);
  EXPECT_NE(display.Pixel(12, 12), kRed);
}

// What an opaque screen-sized page hides is not composed: a frosted pane beneath it no longer makes every
// pass compose and send the whole screen, and a change on the page sends only its own area.
TEST_F(CompositorTest, WhatAnOpaquePageHidesIsNotComposed) {
  ProbeContainer* frame = Probe(0, 0, int32_t(kWidth), int32_t(kHeight), kBlue);
  Probe(20, 20, 40, 40, kHalfGreen)->widget()->SetBlurBehind(true);
  auto* page = new CWidget(content());
  page->SetSize(int32_t(kWidth), int32_t(kHeight));
  page->SetBackground(kRed);
  ProbeContainer* mark = Probe(100, 100, 10, 10, kBlue, page);
  Passes(2);
  EXPECT_EQ(display.Pixel(30, 30), kRed);
  display.blits.clear();
  mark->colour = kHalfGreen;
  mark->widget()->RequestRender();
  Passes(1);
  EXPECT_EQ(display.BlittedPixels(), 10u * 10u);
  EXPECT_EQ(display.Pixel(30, 30), kRed);
  // A page that lets the frame show through (translucent, or not covering the area) hides nothing.
  page->SetBackground(kHalfGreen);
  Passes(1);
  EXPECT_NE(display.Pixel(200, 200), kRed);
  EXPECT_NE(display.Pixel(200, 200), kBlue);
  page->SetBackground(kRed);
  page->SetSize(int32_t(kWidth) - 1, int32_t(kHeight));
  frame->colour = kHalfGreen;
  frame->widget()->RequestRender();
  Passes(1);
  EXPECT_NE(display.Pixel(int32_t(kWidth) - 1, 5), kBlue);
  EXPECT_EQ(display.Pixel(5, 5), kRed);
}

// A page hidden with its surfaces kept is shown again from them; by default a hidden widget gives its
// surfaces back.
TEST_F(CompositorTest, AHiddenPageKeepsItsSurfacesWhenAsked) {
  for (CWidget::HiddenSurfaces keep : {CWidget::HiddenSurfaces::Dropped, CWidget::HiddenSurfaces::Kept}) {
    auto* page = new CWidget(content());
    page->SetSize(100, 100);
    page->SetHiddenSurfaces(keep);
    ProbeContainer* text = Probe(10, 10, 50, 20, kRed, page);
    Passes(1);
    const COffscreenSurface* drawn = text->widget()->surface();
    ASSERT_NE(drawn, nullptr);
    page->SetVisible(false);
    Passes(2);
    bool kept = keep == CWidget::HiddenSurfaces::Kept;
    EXPECT_EQ(text->widget()->surface() == drawn, kept);
    page->SetVisible(true);
    Passes(1);
    EXPECT_EQ(display.Pixel(20, 20), kRed);
    if (kept) {
      EXPECT_EQ(text->widget()->surface(), drawn);
    }
    page->RemoveFromParent();
  }
}

// A display whose mode can change between a save and a restore, as around a booted program.
TEST(ScreenTest, TheSavedScreenComesBackOnlyInTheSizeItWasSavedAt) {
  FakeDisplay display(8, 4);
  std::fill(display.frame().begin(), display.frame().end(), kRed);
  CScreen screen(display);
  screen.Save();
  ASSERT_TRUE(screen.HasSaved());
  display.SetMode(16, 8);
  screen.Restore();
  EXPECT_EQ(display.frame(), std::vector<uint32_t>(16 * 8, 0));
  display.SetMode(8, 4);
  screen.Restore();
  EXPECT_EQ(display.frame(), std::vector<uint32_t>(8 * 4, kRed));
  // The buffer is kept: a second restore gives the same screen.
  std::fill(display.frame().begin(), display.frame().end(), kBlue);
  screen.Restore();
  EXPECT_EQ(display.frame(), std::vector<uint32_t>(8 * 4, kRed));
}

}  // namespace
}  // namespace gui::test
