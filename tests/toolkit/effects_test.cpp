// The drawing effects: blurred masks in their styles, rounded corners, the colour matrix, and the glow of a
// box with its halo switched on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "gui/toolkit/control/styled_container.h"
#include "gui/toolkit/render/effects.h"
#include "tests/toolkit/fixture.h"

namespace gui::test {
namespace {

constexpr int32_t kSize = 100, kBox = 30;  // a 40 x 40 box at (30, 30)

struct Canvas {
  Canvas()
      : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize)), cr(cairo_create(surface)) {}
  ~Canvas() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  uint32_t At(int32_t x, int32_t y) {
    cairo_surface_flush(surface);
    auto* row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface) +
                                            y * cairo_image_surface_get_stride(surface));
    return row[x];
  }
  uint32_t Alpha(int32_t x, int32_t y) { return At(x, y) >> 24; }
  cairo_surface_t* surface;
  cairo_t* cr;
};

void BlurredBox(Canvas& canvas, BlurStyle style) {
  CBlurMask blur(canvas.cr, 8);
  ASSERT_NE(blur.mask(), nullptr);
  cairo_rectangle(blur.mask(), kBox, kBox, 40, 40);
  cairo_fill(blur.mask());
  blur.Paint(style, 0xFFFFFFFF);
}

TEST(EffectsTest, BlurStyles) {
  struct Case {
    BlurStyle style;
    bool centre_lit;
  } cases[] = {{BlurStyle::Normal, true},
               {BlurStyle::Solid, true},
               {BlurStyle::Outer, false},
               {BlurStyle::Inner, true}};
  for (const Case& c : cases) {
    Canvas canvas;
    BlurredBox(canvas, c.style);
    EXPECT_EQ(canvas.Alpha(50, 50) > 200, c.centre_lit) << int(c.style);
    EXPECT_EQ(canvas.Alpha(2, 2), 0u) << int(c.style);  // beyond the blur's reach
    // Just outside the box the glow shows in every style but inner.
    EXPECT_EQ(canvas.Alpha(kBox - 3, 50) > 0, c.style != BlurStyle::Inner) << int(c.style);
    if (c.style == BlurStyle::Outer) {
      cairo_surface_write_to_png(canvas.surface, "effects_outer_blur.png");
      EXPECT_EQ(canvas.Alpha(kBox + 1, 50), 0u);  // the shape is cut out
    }
    if (c.style == BlurStyle::Solid) {
      EXPECT_EQ(canvas.Alpha(kBox + 1, 50), 255u);
    }
  }
}

TEST(EffectsTest, BlurTranslatedAndWithoutRoom) {
  Canvas canvas;
  cairo_translate(canvas.cr, 20, 0);
  BlurredBox(canvas, BlurStyle::Normal);
  EXPECT_GT(canvas.Alpha(70, 50), 200u);  // the box follows the canvas's offset
  EXPECT_EQ(canvas.Alpha(10, 50), 0u);
  CBlurMask none(canvas.cr, 0);
  EXPECT_EQ(none.mask(), nullptr);
  none.Paint(BlurStyle::Outer, 0xFFFFFFFF);
}

TEST(EffectsTest, RoundedCornersAreCut) {
  Canvas canvas;
  RoundedRectangle(canvas.cr, 10, 10, 40, 40, 10);
  cairo_set_source_rgb(canvas.cr, 1, 1, 1);
  cairo_fill(canvas.cr);
  EXPECT_EQ(canvas.Alpha(10, 10), 0u);
  EXPECT_EQ(canvas.Alpha(30, 10), 255u);
  EXPECT_EQ(canvas.Alpha(30, 30), 255u);
}

TEST(EffectsTest, ColourMatrixWorksOnPlainColour) {
  struct Case {
    uint32_t in;
    ColourMatrix matrix;
    uint32_t out;
  } cases[] = {
      // Half-transparent red, stored premultiplied: swapping red and blue keeps it half-transparent.
      {0x80800000, {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0}, 0x80000080},
      {0x80402010, kIdentityMatrix, 0x80402010},
      // An offset past the top clamps; a transparent pixel stays transparent.
      {0xFF102030, {1, 0, 0, 0, 300, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0}, 0xFFFF2030},
      {0x00000000, {1, 0, 0, 0, 300, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0}, 0x00000000},
      // Halving alpha halves every stored channel.
      {0xFF804020, {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0.5f, 0}, 0x80402010},
  };
  for (const Case& c : cases) {
    Canvas canvas;
    cairo_surface_flush(canvas.surface);
    *reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(canvas.surface)) = c.in;
    cairo_surface_mark_dirty(canvas.surface);
    ApplyColourMatrix(canvas.surface, c.matrix);
    uint32_t got = canvas.At(0, 0);
    for (int shift = 0; shift < 32; shift += 8)
      EXPECT_NEAR(double(got >> shift & 0xFF), double(c.out >> shift & 0xFF), 1.0) << std::hex << c.in;
  }
}

// A line of 41 pixels, black but for one red one in the middle: the window of 21 spreads a 21st of it over
// the 21 pixels around it, and every pixel comes out opaque. A column repeats its only row.
TEST(EffectsTest, BoxBlurSpreadsEachPixelOverTwentyOneAndRepeatsTheBorder) {
  constexpr int32_t kLine = 41, kMiddle = 20, kRadius = 10;
  std::vector<uint32_t> line(kLine, 0x00000000);
  line[kMiddle] = 0xFFD20000;  // red 210
  BoxBlur21(line.data(), kLine, 1);
  for (int32_t x = 0; x < kLine; x++) {
    uint32_t red = std::abs(x - kMiddle) <= kRadius ? 210 / 21 : 0;
    EXPECT_EQ(line[size_t(x)], 0xFF000000 | red << 16) << x;
  }
  // At the edge the border pixel counts for every place of the window beyond it.
  std::vector<uint32_t> edge(kLine, 0xFF000000);
  edge[0] = 0xFF0000D2;  // blue 210 at the left end: it stands for 11 of the 21 pixels around x = 0
  BoxBlur21(edge.data(), kLine, 1);
  EXPECT_EQ(edge[0] & 0xFF, 210u * 11 / 21);
  EXPECT_EQ(edge[10] & 0xFF, 210u / 21);
  EXPECT_EQ(edge[11] & 0xFF, 0u);
}

class EffectsSession : public Session {};

TEST_F(EffectsSession, BoxWithHaloGlowsOutside) {
  Probe(0, 0, kWidth, kHeight, 0xFFFFFFFF);
  auto* box = new CStyledContainer(content());
  box->widget()->SetPosition(50, 50);
  box->widget()->SetSize(100, 60);
  box->widget()->SetHalo(true);
  Passes(2);
  display.SavePng("effects_halo.png");
  // Inside the inset, just outside the box, the white backdrop is darkened; far away it is not.
  EXPECT_NE(display.Pixel(50 + CStyledContainer::kDefaultInset - 2, 80) & 0xFF, 0xFFu);
  EXPECT_EQ(display.Pixel(20, 20) & 0xFFFFFF, 0xFFFFFFu);
}

// The border is stroked on the box's edge and the fill then covers its inner half.
TEST_F(EffectsSession, BoxFillCoversTheInnerHalfOfItsBorder) {
  Probe(0, 0, kWidth, kHeight, 0xFFFFFFFF);
  auto* box = new CStyledContainer(content());
  box->widget()->SetPosition(50, 50);
  box->widget()->SetSize(100, 60);
  box->SetCornerRadius(0);
  box->SetBoxColours(0xFFFF0000, 0xFF0000FF);
  Passes(2);
  const int32_t edge = 50 + CStyledContainer::kDefaultInset, middle = 80;
  EXPECT_EQ(display.Pixel(edge, middle), 0xFFFF0000u);  // the inner half lies under the fill
  uint32_t outer = display.Pixel(edge - 1, middle);     // the outer half: blue at half strength over white
  EXPECT_EQ(outer & 0xFF, 0xFFu);
  EXPECT_NEAR(int((outer >> 16) & 0xFF), 0x80, 2);
  EXPECT_EQ(display.Pixel(edge - 2, middle), 0xFFFFFFFFu);
}

TEST_F(EffectsSession, ColourMatrixFiltersTheWidgetAsComposited) {
  constexpr ColourMatrix kSwapRedAndBlue = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0};
  ProbeContainer* probe = Probe(10, 10, 50, 50, 0xFFFF0000);
  Probe(5, 5, 10, 10, 0xFFFF0000, probe->widget());
  Passes(2);
  EXPECT_EQ(display.Pixel(40, 40), 0xFFFF0000u);
  probe->widget()->SetColourMatrix(kSwapRedAndBlue);
  Passes(2);
  EXPECT_EQ(display.Pixel(40, 40), 0xFF0000FFu);
  EXPECT_EQ(display.Pixel(18, 18), 0xFFFF0000u);  // the child is not filtered
  probe->widget()->ClearColourMatrix();
  Passes(2);
  EXPECT_EQ(display.Pixel(40, 40), 0xFFFF0000u);
}

}  // namespace
}  // namespace gui::test
