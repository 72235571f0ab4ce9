#include "gui/toolkit/layout/stack_layout.h"

#include <algorithm>
#include <cstdlib>

#include "gui/toolkit/control/styled_container.h"
#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"

namespace gui {

CStackLayout::CStackLayout() = default;

CStackLayout::~CStackLayout() = default;

void CStackLayout::Layout(CWidget& widget) {
  int32_t pos = start_;
  std::vector<CRefPtr<CWidget>> children = widget.children();
  for (auto& child : children) {
    SetPointerBehaviour(*child, PointerBehaviour::Drag);
    if (!child->visible()) continue;
    if (vertical_) {
      if (child->top() != pos) child->SetTop(pos);
      pos += child->height() + spacing_;
    } else {
      if (child->left() != pos) child->SetLeft(pos);
      pos += child->width() + spacing_;
    }
  }
  if (children.empty()) return;
  const CWidget& first = *children.front();
  const CWidget& last = *children.back();
  int32_t a = first.visible() ? (vertical_ ? first.top() : first.left()) : 0;
  int32_t b = last.visible() ? (vertical_ ? last.top() + last.height() : last.left() + last.width()) : 0;
  extent_ = a == b ? 0 : b - a + 2 * start_;
}

void CStackLayout::OnDraggedMoved(uint64_t) {
  CWidget* parent = parent_.get();
  CRefPtr<CWidget> d = drag_.dragged.Lock();
  if (!parent || !d) return;
  // The cross axis is locked to the home place.
  if (vertical_ && d->left() != drag_.home_x) d->SetLeft(drag_.home_x);
  if (!vertical_ && d->top() != drag_.home_y) d->SetTop(drag_.home_y);
  int32_t pos = vertical_ ? d->top() : d->left(), size = vertical_ ? d->height() : d->width();
  int32_t room = vertical_ ? parent->height() : parent->width();
  // Clamped once, the near edge first: a child larger than its room rests at the near edge.
  int32_t low = start_, high = room - start_ - size;
  int32_t clamped = pos < low ? low : pos > high ? std::max(high, low) : pos;
  if (clamped != pos) {
    vertical_ ? d->SetTop(clamped) : d->SetLeft(clamped);
    return;
  }
  SwapWhenPastHalf(*d, vertical_ ? DragAxis::Vertical : DragAxis::Horizontal);
}

std::vector<CWidget*> CStackLayout::SortByPosition() const {
  std::vector<CWidget*> order;
  CWidget* parent = parent_.get();
  if (!parent) return order;
  // By position, ties in child order (a plain sort over the pair: no temporary buffer is taken).
  std::vector<std::pair<int64_t, CWidget*>> keyed;
  const auto& children = parent->children();
  for (size_t i = 0; i < children.size(); i++) {
    int64_t position = vertical_ ? children[i]->top() : children[i]->left();
    keyed.push_back({position * int64_t(children.size() + 1) + int64_t(i), children[i].get()});
  }
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& k : keyed) order.push_back(k.second);
  return order;
}

std::vector<CWidget*> CStackLayout::FinishDrag() {
  drag_.Settle();
  drag_.Forget();
  std::vector<CWidget*> order = SortByPosition();
  if (CWidget* parent = parent_.get()) parent->ReorderChildren(order);
  return order;
}

}  // namespace gui
