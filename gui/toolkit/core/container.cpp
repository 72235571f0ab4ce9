#include "gui/toolkit/core/container.h"

#include "gui/toolkit/core/widget.h"

namespace gui {

CContainer::CContainer(CWidget* parent) {
  // The parent holds the new widget and the widget holds this container.
  CWidget* widget = new CWidget(parent);
  widget->SetContainer(this);
  parent->ChildAdded(widget);
}

CWidget* CContainer::ParentWidget() const { return widget_ ? widget_->parent() : nullptr; }

void CContainer::OnPress(const PointerArgs& at) {
  if (CWidget* p = ParentWidget()) p->Press(at);
}
void CContainer::OnRelease(const PointerArgs& at) {
  if (CWidget* p = ParentWidget()) p->Release(at);
}
void CContainer::OnReleaseElsewhere(const PointerArgs& at) {
  if (CWidget* p = ParentWidget()) p->ReleaseElsewhere(at);
}
void CContainer::OnClick(const PointerArgs& at) {
  if (CWidget* p = ParentWidget()) p->Click(at);
}
void CContainer::OnOtherButton(const PointerArgs& at) {
  if (CWidget* p = ParentWidget()) p->OtherButton(at);
}
void CContainer::OnEnter(const PointerArgs& at) {
  if (CWidget* p = ParentWidget()) p->Enter(at);
}
void CContainer::OnLeave(const PointerArgs& at) {
  if (CWidget* p = ParentWidget()) p->Leave(at);
}

}  // namespace gui
