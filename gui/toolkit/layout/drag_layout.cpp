#include "gui/toolkit/layout/drag_layout.h"

#include "gui/toolkit/core/gui_context.h"

namespace gui {

CDragLayout::~CDragLayout() {
  for (auto& watch : watches_) watch->Forget();
}

void CDragLayout::SetPointerBehaviour(CWidget& child, PointerBehaviour behaviour) {
  if (CContainer* container = child.container())
    if (CStyledContainer* styled = container->AsStyled()) {
      styled->SetBehaviour(behaviour);
      styled->drag().SetAxis(DragAxis::Both);
    }
}

void CDragLayout::SwapWhenPastHalf(CWidget& d, DragAxis axis) {
  bool vertical = axis == DragAxis::Vertical;
  auto start = [vertical](const CWidget& w) { return vertical ? w.top() : w.left(); };
  auto size = [vertical](const CWidget& w) { return vertical ? w.height() : w.width(); };
  int32_t pos = start(d), home = vertical ? drag_.home_y : drag_.home_x;
  bool forward = pos >= home + size(d) / 2;
  if (!forward && pos + size(d) / 2 > home) return;
  int32_t edge = forward ? pos + size(d) : pos;
  CWidget* parent = parent_.get();
  if (!parent) return;
  std::vector<CRefPtr<CWidget>> children = parent->children();
  for (auto& q : children) {
    if (q.get() == &d) break;
    if (!q->visible()) continue;
    int32_t middle = start(*q) + size(*q) / 2;
    bool hit = forward ? start(*q) > home && edge >= middle : start(*q) < home && edge <= middle;
    if (!hit) continue;
    drag_.TakePlaceOf(d, *q);
    return;
  }
}

void CDragLayout::ChildAdded(CWidget& widget, CWidget& child) {
  child.SetAcceptsPointer(true);
  child.SetNoParentRelayout(true);
  widget.Relayout();
  parent_ = &widget;
  CGuiContext* context = widget.context();
  CUpdateList* updates = context ? &context->updates() : nullptr;
  for (uint64_t mask : {observe::kX, observe::kY, observe::kCameToFront}) {
    CRefPtr<Watch> watch = new Watch(updates, this, child, mask);
    child.AddObserver(watch.get(), mask);
    watches_.push_back(watch);
  }
}

void CDragLayout::ChildRemoved(CWidget& widget, CWidget& child) {
  child.SetAcceptsPointer(false);
  child.SetNoParentRelayout(false);
  SetPointerBehaviour(child, PointerBehaviour::None);
  widget.Relayout();
}

void CDragLayout::OnChildChanged(uint64_t mask, CWidget& child) {
  if (!DragHome::PointerDrags(child)) return;
  // Masks are tested bitwise: the front notification also arrives after horizontal moves.
  if (mask == observe::kCameToFront) return drag_.OnFrontOf(child);
  if (drag_.dragged.get() == &child) OnDraggedMoved(mask);
}

}  // namespace gui
