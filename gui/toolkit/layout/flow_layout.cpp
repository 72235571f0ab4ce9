#include "gui/toolkit/layout/flow_layout.h"

#include <algorithm>

#include "gui/toolkit/control/styled_container.h"
#include "gui/toolkit/core/gui_context.h"

namespace gui {

CFlowLayout::CFlowLayout() = default;
CFlowLayout::~CFlowLayout() = default;

void CFlowLayout::Layout(CWidget& widget) {
  int32_t x = start_x_, y = start_y_, row_height = 0;
  std::vector<CRefPtr<CWidget>> children = widget.children();
  for (auto& child : children) {
    SetPointerBehaviour(*child, PointerBehaviour::Drag);
    if (!child->visible()) continue;
    // A child that does not fit begins a new row (even the first of a row, which then sits one gap lower).
    if (widget.width() < x + child->width() + gap_x_) {
      x = start_x_;
      y += row_height + gap_y_;
      row_height = 0;
    }
    if (child->left() != x || child->top() != y) child->SetPosition(x, y);
    row_height = std::max(row_height, child->height());
    x += child->width() + gap_x_;
  }
}

void CFlowLayout::OnDraggedMoved(uint64_t mask) {
  if (mask == observe::kX) return OnXMoved();
  OnYMoved();
}

void CFlowLayout::OnXMoved() {
  CWidget* parent = parent_.get();
  CRefPtr<CWidget> d = drag_.dragged.Lock();
  if (!parent || !d) return;
  // Clamped once, the near edge first.
  int32_t low = start_x_, high = parent->width() - start_x_ - d->width();
  if (d->left() < low) return d->SetLeft(low);
  if (d->left() > high) return d->SetLeft(std::max(high, low));
  SwapWhenPastHalf(*d, DragAxis::Horizontal);
}

void CFlowLayout::OnYMoved() {
  CWidget* parent = parent_.get();
  CRefPtr<CWidget> d = drag_.dragged.Lock();
  if (!parent || !d) return;
  // Vertical moves only clamp; they never swap.
  int32_t low = start_y_, high = parent->height() - start_y_ - d->height();
  if (d->top() < low)
    d->SetTop(low);
  else if (d->top() > high)
    d->SetTop(std::max(high, low));
}

std::vector<CWidget*> CFlowLayout::FinishDrag() {
  std::vector<CWidget*> order;
  CWidget* parent = parent_.get();
  if (!parent) return order;
  drag_.Settle();
  // By left edge only, ties in child order (a plain sort over the pair: no temporary buffer is taken).
  std::vector<std::pair<int64_t, CWidget*>> keyed;
  const auto& children = parent->children();
  for (size_t i = 0; i < children.size(); i++)
    if (children[i]->visible())
      keyed.push_back(
          {int64_t(children[i]->left()) * int64_t(children.size() + 1) + int64_t(i), children[i].get()});
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& k : keyed) order.push_back(k.second);
  drag_.Forget();
  return order;
}

}  // namespace gui
