/*
 * Draws a rule across the container's widget with cairo. Draw picks up the widget's size and
 * foreground colour, strokes a hairline itself and leaves the thick styles to DrawBar, which may
 * replace the plain colour with a radial gradient. The canvas state is saved and restored around
 * both, so source and line width do not leak to the caller.
 */
#include "gui/toolkit/core/separator_line.h"

#include "gui/toolkit/core/widget.h"

namespace gui {

const ContainerKind CSeparatorLine::kKind{"CSeparatorLine"};

namespace {
constexpr double kChannel = 255.0, kHairline = 1.0, kPixelCentre = 0.5;

// The colour is packed as 0xAARRGGBB and cairo wants 0 to 1: the red of 0xFF804020 is 0x80, so 128
// / 255, about 0.502.
double Red(uint32_t argb) { return double((argb >> 16) & 0xFF) / kChannel; }
double Green(uint32_t argb) { return double((argb >> 8) & 0xFF) / kChannel; }
double Blue(uint32_t argb) { return double(argb & 0xFF) / kChannel; }
double Alpha(uint32_t argb) { return double(argb >> 24) / kChannel; }
}  // namespace

CSeparatorLine::CSeparatorLine(CWidget* parent, RuleStyle style, bool vertical)
    : CContainer(parent), style_(style), vertical_(vertical) {
  SetKind(kKind);
  // CWidget::Render makes no surface and calls no Draw while needs_render_ is off.
  widget()->SetNeedsRender(true);
}

void CSeparatorLine::Draw(cairo_t* canvas) {
  CWidget* w = widget();
  double width = w->width(), height = w->height();
  uint32_t colour = w->foreground();
  if (width <= 0 || height <= 0) return;
  cairo_save(canvas);
  // cairo_save does not cover the path, so leftovers of an earlier one would be stroked too.
  cairo_new_path(canvas);
  cairo_set_source_rgba(canvas, Red(colour), Green(colour), Blue(colour), Alpha(colour));
  switch (style_) {
    case RuleStyle::EdgeHairline:
      // A one-pixel line sits on pixel centres, or cairo smears it over two rows.
      cairo_set_line_width(canvas, kHairline);
      if (vertical_) {
        // With width 4 the line runs at x = 3.5 and fills column 3 exactly.
        cairo_move_to(canvas, width - kPixelCentre, 0);
        cairo_line_to(canvas, width - kPixelCentre, height);
      } else {
        cairo_move_to(canvas, 0, height - kPixelCentre);
        cairo_line_to(canvas, width, height - kPixelCentre);
      }
      cairo_stroke(canvas);
      break;
    case RuleStyle::Bar:
    case RuleStyle::FadeFromFarEnd:
    case RuleStyle::FadeFromNearEnd:
    case RuleStyle::FadeFromMiddle:
      DrawBar(canvas, width, height, colour);
      break;
    // The enum has gaps (2 and 3); a value from there draws nothing.
    default:
      break;
  }
  cairo_restore(canvas);
}

// The gradients lie along the width and are centred on the middle line; a radius that is not above 0
// leaves the plain colour.
void CSeparatorLine::DrawBar(cairo_t* canvas, double width, double height, uint32_t colour) {
  double middle = height / 2;
  cairo_pattern_t* gradient = nullptr;
  // With width 100 the far-end fade is full at x = 100 and clear at x = 0; the middle fade is full
  // at 50 and clear at both ends.
  if (style_ == RuleStyle::FadeFromFarEnd)
    gradient = cairo_pattern_create_radial(width, middle, 0, width, middle, width);
  else if (style_ == RuleStyle::FadeFromNearEnd)
    gradient = cairo_pattern_create_radial(0, middle, 0, 0, middle, width);
  else if (style_ == RuleStyle::FadeFromMiddle && width / 2 > 0)
    gradient = cairo_pattern_create_radial(width / 2, middle, 0, width / 2, middle, width / 2);
  if (gradient) {
    cairo_pattern_add_color_stop_rgba(gradient, 0, Red(colour), Green(colour), Blue(colour), Alpha(colour));
    // The near-end fade keeps its colour as it goes clear; the others fade to clear black.
    if (style_ == RuleStyle::FadeFromNearEnd)
      cairo_pattern_add_color_stop_rgba(gradient, 1, Red(colour), Green(colour), Blue(colour), 0);
    else
      cairo_pattern_add_color_stop_rgba(gradient, 1, 0, 0, 0, 0);
    cairo_set_source(canvas, gradient);
  }
  // A stroke spreads evenly to both sides of its path: height 3 around middle 1.5 covers 0 to 3.
  cairo_set_line_width(canvas, vertical_ ? width : height);
  if (vertical_) {
    cairo_move_to(canvas, width / 2, 0);
    cairo_line_to(canvas, width / 2, height);
  } else {
    cairo_move_to(canvas, 0, middle);
    cairo_line_to(canvas, width, middle);
  }
  cairo_stroke(canvas);
  // The canvas holds its own reference to the pattern; this drops the one from its creation.
  if (gradient) cairo_pattern_destroy(gradient);
}

}  // namespace gui
