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
