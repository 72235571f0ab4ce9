#include "gui/toolkit/layout/ordered_layout.h"

#include "gui/toolkit/core/widget.h"

namespace gui {

void COrderedLayout::RememberChild(CWidget& child) {
  for (const CWeakPtr<CWidget>& w : order_)
    if (w.get() == &child) return;
  order_.push_back(&child);
}

void COrderedLayout::ChildAdded(CWidget& widget, CWidget& child) {
  RememberChild(child);
  widget.Relayout();
}

void COrderedLayout::SetFocusedChild(const CWidget* child) {
  for (size_t i = 0; i < order_.size(); i++)
    if (child && order_[i].get() == child) focused_child_ = int32_t(i);
}

void COrderedLayout::ChildRemoved(CWidget& widget, CWidget& child) {
  std::erase_if(order_, [&](const CWeakPtr<CWidget>& w) { return !w || w.get() == &child; });
  widget.Relayout();
}

void COrderedLayout::RestoreOrder(CWidget& widget) {
  std::vector<CWidget*> order;
  for (const CWeakPtr<CWidget>& w : order_)
    if (CWidget* child = w.get(); child && child->parent() == &widget) order.push_back(child);
  if (order.empty()) return;
  widget.ReorderChildren(order);
  widget.Relayout();
}

}  // namespace gui
