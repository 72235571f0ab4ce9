#include "gui/toolkit/control/styled_container.h"

#include <cmath>

#include "gui/toolkit/core/widget.h"

namespace gui {

namespace {
constexpr double kByteScale = 255.0;
constexpr double kHairline = 1.0, kHalfPixel = 0.5;

void SetColour(cairo_t* canvas, uint32_t argb) {
  cairo_set_source_rgba(canvas, double(argb >> 16 & 0xFF) / kByteScale, double(argb >> 8 & 0xFF) / kByteScale,
                        double(argb & 0xFF) / kByteScale, double(argb >> 24) / kByteScale);
}

void BoxPath(cairo_t* canvas, double x, double y, double w, double h, double r) {
  if (r <= 0) {
    cairo_rectangle(canvas, x, y, w, h);
    return;
  }
  r = std::min({r, w / 2, h / 2});
  cairo_new_sub_path(canvas);
  cairo_arc(canvas, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(canvas, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(canvas, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(canvas, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(canvas);
}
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
  // The soft shadow is not drawn yet: a box with shadow on shows its border and fill only.
  if (w->fill()) {
    BoxPath(canvas, inset_, inset_, width, height, corner_radius_);
    SetColour(canvas, fill_colour_);
    cairo_fill(canvas);
  }
  if (w->border()) {
    BoxPath(canvas, inset_ + kHalfPixel, inset_ + kHalfPixel, width - kHairline, height - kHairline,
            corner_radius_);
    SetColour(canvas, border_colour_);
    cairo_set_line_width(canvas, kHairline);
    cairo_stroke(canvas);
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
