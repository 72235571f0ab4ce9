#include "gui/toolkit/containers/flow_container.h"

#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"

namespace gui {

const ContainerKind CFlowContainer::kKind{"CFlowContainer"};

namespace {
constexpr size_t kStartX = 2, kStartY = 3, kHorizontalGap = 4, kVerticalGap = 5;  // parameters 342 to 345
}

CFlowContainer::CFlowContainer(CWidget* parent, float horizontal_scale, float vertical_scale)
    : CControlContainer(parent), horizontal_scale_(horizontal_scale), vertical_scale_(vertical_scale) {
  SetKind(kKind);
  CWidget* content = new CWidget(client());
  content_ = content;
  layout_ = new CFlowLayout;
  content->SetLayout(layout_.get());
}

void CFlowContainer::ApplyAttributes(std::span<const AttributeEntry> attributes) {
  CControlContainer::ApplyAttributes(attributes);
  auto scaled = [this](size_t index, float scale) { return int32_t(float(LayoutParameter(index)) * scale); };
  layout_->SetStartX(scaled(kStartX, horizontal_scale_));
  layout_->SetStartY(scaled(kStartY, vertical_scale_));
  layout_->SetHorizontalGap(scaled(kHorizontalGap, horizontal_scale_));
  layout_->SetVerticalGap(scaled(kVerticalGap, vertical_scale_));
  if (CWidget* content = content_.get()) content->Relayout();
}

void CFlowContainer::OnWidthChanged() {
  CControlContainer::OnWidthChanged();
  if (CWidget* content = content_.get(); content && client()) content->SetWidth(client()->width());
}

void CFlowContainer::OnHeightChanged() {
  CControlContainer::OnHeightChanged();
  if (CWidget* content = content_.get(); content && client()) content->SetHeight(client()->height());
}

void CFlowContainer::OnRelease(const PointerArgs& at) {
  CRefPtr<CWidget> self(widget());
  CControlContainer::OnRelease(at);
  std::vector<CWidget*> order = layout_->FinishDrag();
  if (order.empty()) return;
  if (CGuiContext* context = self->context()) context->focus().Reorder(order);
}

bool CFlowContainer::FocusFound(Navigate code) {
  CWidget* t = FocusNavigate(code);
  CGuiContext* context = widget()->context();
  if (!t || !context) return false;
  context->focus().SetFocus(t);
  return true;
}

bool CFlowContainer::OnKey(ActionCode action) {
  CRefPtr<CWidget> self(widget());
  switch (action) {
    case action::kLeft:
    case action::kUp:
      return FocusFound(Navigate::Previous);
    case action::kRight:
    case action::kDown:
      return FocusFound(Navigate::Next);
    case action::kHome:
      if (CGuiContext* context = self->context()) context->focus().FocusFirst();
      return true;
    case action::kEnd:
      return FocusFound(Navigate::NewestEnabled);
    default:
      return false;
  }
}

}  // namespace gui
