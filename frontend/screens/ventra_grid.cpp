/*
 * Paints the backdrop of a fan curve plot and a round dial face with cairo. The grid's constructor
 * creates the number and name labels once, at places worked out from the box constants, and Draw()
 * takes its lines and frame from the same constants, so labels and lines stay matched. The grid's
 * one changing state is its resting flag, which picks the dimmer colours at the next paint.
 */
#include "frontend/screens/ventra_grid.h"

#include <cairo.h>

#include <numbers>

#include "gui/toolkit/control/value_types.h"
#include "gui/toolkit/core/widget.h"
#include "gui/toolkit/text/text_label.h"

namespace frontend {
namespace {

constexpr double kMax = 255.0;
// Splits 0xAARRGGBB into cairo's 0 to 1 channels. The divisor is a double because whole-number
// division would turn every channel below 255 into 0; 0x4A becomes 74 / 255, about 0.29.
void SetColour(cairo_t* canvas, uint32_t argb) {
  cairo_set_source_rgba(canvas, (argb >> 16 & 0xFF) / kMax, (argb >> 8 & 0xFF) / kMax, (argb & 0xFF) / kMax,
                        (argb >> 24) / kMax);
}

// The numbers' boxes: left of the box for duty, under it for degrees.
constexpr int32_t kNumberWidth = 28, kNumberHeight = 14, kNumberGap = 3, kNameHeight = 16;

}  // namespace

CFanGrid::CFanGrid(gui::CWidget* parent, std::u16string temperature_name, std::u16string duty_name)
    : CContainer(parent), temperature_name_(std::move(temperature_name)), duty_name_(std::move(duty_name)) {
  widget()->SetNeedsRender(true);
  auto label = [&](std::u16string_view text, int32_t x, int32_t y, int32_t w, int32_t h, int32_t size,
                   gui::HorizontalAlign align) {
    auto* l = new gui::CTextLabel(widget());
    l->SetText(text);
    l->SetFontSize(size);
    l->SetWrap(gui::Lines::Single, gui::BreakAt::Characters);
    l->SetAlignment(align, gui::VerticalAlign::Centre);
    l->widget()->SetPosition(x, y);
    l->widget()->SetSize(w, h);
    l->widget()->SetForeground(kText);
  };
  for (int32_t degrees = 0; degrees <= kFullScale; degrees += kDegreeStep) {
    // Whole-number arithmetic: 10 degrees gives 31 + 4950 / 100 = 80, and the 28-wide label then
    // starts at 66 to stand centred on it.
    int32_t x = kBoxLeft + kBoxWidth * degrees / kFullScale;
    label(gui::SignedToDecimal(degrees), x - kNumberWidth / 2, kBoxTop + kBoxHeight + kNumberGap,
          kNumberWidth, kNumberHeight, kNumberSize, gui::HorizontalAlign::Centre);
  }
  for (int32_t duty = 0; duty <= kFullScale; duty += kDutyStep) {
    // Duty grows upward, so it is subtracted from the foot of the box: 20 gives 267 - 49 = 218.
    int32_t y = kBoxTop + kBoxHeight - kBoxHeight * duty / kFullScale;
    label(gui::SignedToDecimal(duty), 0, y - kNumberHeight / 2, kBoxLeft - kNumberGap, kNumberHeight,
          kNumberSize, gui::HorizontalAlign::Right);
  }
  // The axes' names: duty above the numbers on the left, degrees at the right end of the box's foot.
  label(duty_name_, kBoxLeft, 0, kBoxWidth / 2, kNameHeight, kNameSize, gui::HorizontalAlign::Left);
  label(temperature_name_, kBoxLeft + kBoxWidth / 2, kBoxTop + kBoxHeight + kNumberGap + kNumberHeight,
        kBoxWidth / 2, kNameHeight, kNameSize, gui::HorizontalAlign::Right);
}

void CFanGrid::SetResting(bool resting) {
  if (resting_ == resting) return;
  resting_ = resting;
  widget()->RequestRender();
}

void CFanGrid::Draw(cairo_t* canvas) {
  cairo_set_line_width(canvas, 1);
  SetColour(canvas, resting_ ? kRestingLine : kLine);
  // Inner lines only: 0 and 100 lie on the frame, which is stroked afterwards.
  for (int32_t degrees = kDegreeStep; degrees < kFullScale; degrees += kDegreeStep) {
    double x = kBoxLeft + double(kBoxWidth) * degrees / kFullScale + 0.5;
    cairo_move_to(canvas, x, kBoxTop);
    cairo_line_to(canvas, x, kBoxTop + kBoxHeight);
  }
  for (int32_t duty = kDutyStep; duty < kFullScale; duty += kDutyStep) {
    double y = kBoxTop + kBoxHeight - double(kBoxHeight) * duty / kFullScale + 0.5;
    cairo_move_to(canvas, kBoxLeft, y);
    cairo_line_to(canvas, kBoxLeft + kBoxWidth, y);
  }
  cairo_stroke(canvas);
  SetColour(canvas, resting_ ? kRestingFrame : kFrame);
  cairo_rectangle(canvas, kBoxLeft + 0.5, kBoxTop + 0.5, kBoxWidth, kBoxHeight);
  cairo_stroke(canvas);
}

CDialFace::CDialFace(gui::CWidget* parent, uint32_t face, uint32_t rim)
    : CContainer(parent), face_(face), rim_(rim) {
  widget()->SetNeedsRender(true);
}

void CDialFace::Draw(cairo_t* canvas) {
  double w = widget()->width(), h = widget()->height();
  // A stroke lies half outside its path, so the radius gives up kRim: a 100 by 80 widget gets
  // radius 38 and the rim ends at 39, inside the edge.
  double r = (w < h ? w : h) / 2 - kRim;
  cairo_arc(canvas, w / 2, h / 2, r, 0, 2 * std::numbers::pi);
  SetColour(canvas, face_);
  // The path is kept because the rim strokes the same circle.
  cairo_fill_preserve(canvas);
  SetColour(canvas, rim_);
  cairo_set_line_width(canvas, kRim);
  cairo_stroke(canvas);
}

}  // namespace frontend
