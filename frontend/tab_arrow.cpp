#include "frontend/tab_arrow.h"

#include "gui/toolkit/core/widget.h"
#include "gui/toolkit/render/effects.h"

namespace frontend {

void CTabArrow::Draw(cairo_t* canvas) {
  gui::CWidget* w = widget();
  gui::SetSourceArgb(canvas, w->foreground());
  // A filled triangle centred in the widget, its tip towards the hidden tabs.
  double cx = w->width() / 2.0, cy = w->height() / 2.0;
  double tip = points_ == Points::Right ? kDepth / 2 : -kDepth / 2;
  cairo_move_to(canvas, cx - tip, cy - kHalfHeight);
  cairo_line_to(canvas, cx + tip, cy);
  cairo_line_to(canvas, cx - tip, cy + kHalfHeight);
  cairo_close_path(canvas);
  cairo_fill(canvas);
}

}  // namespace frontend
