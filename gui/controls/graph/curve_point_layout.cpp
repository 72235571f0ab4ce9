#include "gui/controls/graph/curve_point_layout.h"

#include <algorithm>
#include <cmath>

#include "gui/toolkit/control/styled_container.h"
#include "gui/toolkit/core/gui_context.h"

namespace gui {

namespace {
constexpr float kRound = 0.5f;
}  // namespace

int32_t CCurvePointLayout::Temperature(int32_t x) {
  return int32_t(std::trunc(float(x) * kDegrees / kBoxWidth + kRound));
}

int32_t CCurvePointLayout::Pixels(int32_t temperature) {
  return int32_t(std::trunc(float(temperature) * kBoxWidth / kDegrees + kRound));
}

CCurvePointLayout::~CCurvePointLayout() {
  for (auto& w : watches_) w->Forget();
}

void CCurvePointLayout::Layout(CWidget& widget) {
  // A point's container is still being built when it is added, so the drag is switched on here.
  for (auto& p : points_)
    if (CWidget* point = p.get())
      if (CContainer* c = point->container())
        if (CStyledContainer* styled = c->AsStyled()) {
          styled->SetBehaviour(PointerBehaviour::Drag);
          styled->drag().SetAxis(DragAxis::Both);
        }
}

void CCurvePointLayout::ChildAdded(CWidget& widget, CWidget& child) {
  child.SetAcceptsPointer(true);
  child.SetNoParentRelayout(true);
  child.SetId(0);
  layer_ = &widget;
  CUpdateList* list = widget.context() ? &widget.context()->updates() : nullptr;
  for (bool x : {true, false}) {
    CRefPtr<Watch> watch(new Watch(list, this, x));
    child.AddObserver(watch.get(), x ? observe::kX : observe::kY);
    watches_.push_back(watch);
  }
  if (points_.size() < kMaxPoints) points_.push_back(&child);
  child.SetVisible(false);
}

void CCurvePointLayout::ChildRemoved(CWidget& widget, CWidget& child) {
  child.SetNoParentRelayout(false);
  if (CContainer* c = child.container())
    if (CStyledContainer* styled = c->AsStyled()) {
      styled->SetBehaviour(PointerBehaviour::None);
      styled->drag().SetAxis(DragAxis::Both);
    }
  child.SetAcceptsPointer(false);
}

CWidget* CCurvePointLayout::Dragged(ptrdiff_t* index) const {
  CWidget* layer = layer_.get();
  if (!layer || layer->children().empty()) return nullptr;
  CWidget* p = layer->children().back().get();
  for (size_t i = 0; i < points_.size(); i++)
    if (points_[i].get() == p) {
      *index = ptrdiff_t(i);
      // NOLINTNEXTLINE(clang-analyzer-core.CallAndMessage): a layer holds only points, never a null child
      return p->visible() ? p : nullptr;
    }
  return nullptr;
}

void CCurvePointLayout::CheckX() {
  ptrdiff_t i = -1;
  CWidget* p = active_ ? Dragged(&i) : nullptr;
  if (!p) return;
  auto x = [&](size_t k) { return points_[k] ? points_[k]->left() : 0; };
  auto right = [&](size_t k) { return points_[k] ? points_[k]->left() + points_[k]->width() : 0; };
  bool has_target = false;
  int32_t target = 0;
  auto aim = [&](int32_t t) { has_target = true, target = t; };
  int32_t px = p->left(), pright = p->left() + p->width();
  if (points_.size() >= 5) {
    // With no room between its neighbours a point stays at its lower bound: aiming it at the upper one
    // would move it below the lower one, and each move checks it again.
    if (i == 1) {
      int32_t low = Temperature(x(0));
      if (px < x(0))
        aim(low);
      else if (Temperature(pright) + 1 > Temperature(x(2)))
        aim(std::max(Temperature(x(2)) - kGapDegrees, low));
    } else if (i == 2) {
      int32_t low = Temperature(x(1)) + kGapDegrees;
      if (Temperature(px) < Temperature(right(1)) + 1)
        aim(low);
      else if (Temperature(pright) + 1 > Temperature(x(3)))
        aim(std::max(Temperature(x(3)) - kGapDegrees, low));
    } else if (i == 3) {
      int32_t low = Temperature(x(2)) + kGapDegrees;
      if (Temperature(px) < Temperature(right(2)) + 1)
        aim(low);
      else if (px > x(4))
        aim(std::max(Temperature(x(4)), low));
    }
  }
  if (has_target && Pixels(target) != px) p->SetLeft(Pixels(target));
  if (on_checked) on_checked(p);
}

void CCurvePointLayout::CheckY() {
  ptrdiff_t i = -1;
  CWidget* p = active_ ? Dragged(&i) : nullptr;
  CWidget* layer = layer_.get();
  if (!p || !layer) return;
  // The layer stands at the top of the client widget.
  int32_t lowest = layer->top() + layer->height() - p->height();
  if (p->top() > lowest)
    p->SetTop(lowest);
  else if (p->top() < layer->top())
    p->SetTop(layer->top());
  size_t n = points_.size();
  if (i > 0) {
    CWidget* first = points_[0].get();
    // No point below the minimum duty (smaller y is higher duty).
    if (first && !first->visible() && first->top() < p->top()) p->SetTop(first->top());
    for (ptrdiff_t j = i - 1; j >= 0; j--) {
      CWidget* q = points_[size_t(j)].get();
      if (!q || !q->visible() || q->top() >= p->top()) break;
      q->SetTop(p->top());
    }
  }
  if (size_t(i) + 1 < n) {
    CWidget* last = points_[n - 1].get();
    // No point above full duty.
    if (last && !last->visible() && last->top() > p->top()) p->SetTop(last->top());
    for (size_t j = size_t(i) + 1; j < n; j++) {
      CWidget* q = points_[j].get();
      if (!q || !q->visible() || q->top() <= p->top()) break;
      q->SetTop(p->top());
    }
  }
  if (on_checked) on_checked(p);
}

}  // namespace gui
