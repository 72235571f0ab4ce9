#include "gui/toolkit/control/styled_container.h"

#include <cmath>

#include "gui/toolkit/core/widget.h"
#include "gui/toolkit/render/effects.h"

namespace gui {

namespace {
constexpr double kHairline = 1.0;

void BoxPath(cairo_t* canvas, double x, double y, double w, double h, double r) {
  RoundedRectangle(canvas, x, y, w, h, r);
}
// The glow reaches into the inset, two pixels short of the widget's edge.
constexpr int32_t kGlowShortOfEdge = 2;
}  // namespace

CStyledContainer::CStyledContainer(CWidget* parent) : CContainer(parent) {
  CWidget* client = new CWidget(widget());
  client->SetClipChildren(true);
  client->SetPosition(horizontal_margin_, vertical_margin_);
  client_ = client;
  widget()->SetNeedsRender(true);
  drag_.SetTarget(widget());
  resize_.SetTarget(widget());
  fling_.SetTarget(widget());
  fling_.SetAxis(DragAxis::Both);
}

void CStyledContainer::SetMargins(int32_t horizontal, int32_t vertical) {
  horizontal_margin_ = horizontal, vertical_margin_ = vertical;
  if (CWidget* client = client_.get()) client->SetPosition(horizontal, vertical);
  OnWidthChanged();
  OnHeightChanged();
}

void CStyledContainer::SetBoxColours(uint32_t fill, uint32_t border) {
  fill_colour_ = fill, border_colour_ = border;
  widget()->RequestRender();
}

void CStyledContainer::Draw(cairo_t* canvas) {
  CWidget* w = widget();
  double width = w->width() - 2.0 * inset_, height = w->height() - 2.0 * inset_;
  if (width <= 0 || height <= 0) return;
  // The halo: a soft glow outside the box, the box itself cut out of it.
  if (w->halo() && inset_ > kGlowShortOfEdge) {
    CBlurMask glow(canvas, inset_ - kGlowShortOfEdge);
    if (cairo_t* mask = glow.mask()) {
      BoxPath(mask, inset_, inset_, width, height, corner_radius_);
      cairo_fill(mask);
    }
    glow.Paint(BlurStyle::Outer, shadow_colour_);
  }
  // The border line is centred on the box's edge and the fill goes over it: the inner half of the line is
  // covered, the outer half stays.
  if (w->border()) {
    BoxPath(canvas, inset_, inset_, width, height, corner_radius_);
    SetSourceArgb(canvas, border_colour_);
    cairo_set_line_width(canvas, kHairline);
    cairo_stroke(canvas);
  }
  if (w->fill()) {
    BoxPath(canvas, inset_, inset_, width, height, corner_radius_);
    SetSourceArgb(canvas, fill_colour_);
    cairo_fill(canvas);
  }
}

void CStyledContainer::OnPress(const PointerArgs& at) {
  switch (behaviour_) {
    case PointerBehaviour::Drag:
      widget()->BringToFront();
      drag_.Press();
      return;
    case PointerBehaviour::BoundedDrag:
      resize_.Press();
      return;
    case PointerBehaviour::Fling:
      fling_.Press();
      return;
    case PointerBehaviour::None:
      CContainer::OnPress(at);
      return;
  }
}

void CStyledContainer::OnRelease(const PointerArgs& at) {
  switch (behaviour_) {
    case PointerBehaviour::Drag:
      drag_.Release();
      CContainer::OnRelease(at);
      return;
    case PointerBehaviour::BoundedDrag:
      resize_.Release();
      return;
    case PointerBehaviour::Fling:
      fling_.Release();
      return;
    case PointerBehaviour::None:
      CContainer::OnRelease(at);
      return;
  }
}

void CStyledContainer::OnWidthChanged() {
  if (CWidget* client = client_.get()) client->SetWidth(widget()->width() - 2 * horizontal_margin_);
}

void CStyledContainer::OnHeightChanged() {
  if (CWidget* client = client_.get()) client->SetHeight(widget()->height() - 2 * vertical_margin_);
}

}  // namespace gui
