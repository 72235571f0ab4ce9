#include "gui/controls/display/slideshow_container.h"

#include "gui/controls/owner_events.h"
#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"

namespace gui {

CSlideShowContainer::CSlideShowContainer(CWidget* parent) : CControlContainer(parent) {
  incoming_ = new CWidget(client());
  outgoing_ = new CWidget(client());
  outgoing_->SetAlpha(0);
  widget()->SetEnabled(true);
}

// The animation leaves the manager by itself as it goes.
CSlideShowContainer::~CSlideShowContainer() = default;

void CSlideShowContainer::ApplyAttributes(std::span<const AttributeEntry> attributes) {
  CControlContainer::ApplyAttributes(attributes);
  widget()->SetDrawImage(false);
  ShowLookImage(incoming_.get(), Look::Normal);
  if (ShowLookImage(outgoing_.get(), Look::Normal)) outgoing_->SetDrawImage(false);
}

void CSlideShowContainer::SetNextImage(uint16_t id) {
  SetSlot(size_t(Look::Normal), SlotGuid(size_t(Look::Normal)), id);
  if (id != 0) ShowLookImage(incoming_.get(), Look::Normal);
}

void CSlideShowContainer::SetOutgoingImage(uint16_t id) {
  CGuiContext* context = widget()->context();
  if (!context || id == 0) return;
  outgoing_->SetImage(context->images().ById(SlotGuid(size_t(Look::Normal)), id));
}

void CSlideShowContainer::StartTransition() {
  CGuiContext* context = widget()->context();
  if (!context) return;
  // A transition that still runs ends at once, so that no layer is left displaced.
  if (running_) {
    transition_->Stop();
    Finish();
  }
  CWidget* in = incoming_.get();
  in->SetDrawImage(true);
  outgoing_->SetDrawImage(true);
  running_ = true;
  if (mode_ == TransitionMode::Uncover) {
    full_width_ = in->width(), full_height_ = in->height();
  } else {
    home_x_ = in->left(), home_y_ = in->top();
    from_x_ = home_x_ + in->width(), from_y_ = home_y_, to_x_ = home_x_, to_y_ = home_y_;
  }
  if (!transition_) {
    transition_ = std::make_unique<CAnimation>(context->animations(), *this, kTransitionId, kTransitionMs);
    transition_->SetEasing(Easing::Linear);
  }
  transition_->Start();
}

void CSlideShowContainer::OnAnimationStep(uint32_t id, double t) {
  if (id != kTransitionId) return CControlContainer::OnAnimationStep(id, t);
  if (!running_) return;
  int32_t e = std::min(int32_t(kOpaque * t), int32_t(kOpaque));
  CWidget* in = incoming_.get();
  in->SetAlpha(kOpaque);
  if (mode_ == TransitionMode::Uncover) {
    outgoing_->SetAlpha(0);
    in->SetWidth(int32_t(full_width_ * t));
  } else {
    outgoing_->SetAlpha(uint8_t(kOpaque - e));
    in->SetPosition(int32_t(from_x_ + (to_x_ - from_x_) * t), int32_t(from_y_ + (to_y_ - from_y_) * t));
  }
}

void CSlideShowContainer::OnAnimationFinished(uint32_t id) {
  if (id == kTransitionId && running_) Finish();
}

void CSlideShowContainer::Finish() {
  CWidget* in = incoming_.get();
  in->SetAlpha(kOpaque);
  outgoing_->SetAlpha(0);
  running_ = false;
  in->SetDrawImage(true);
  outgoing_->SetDrawImage(false);
  if (mode_ == TransitionMode::Uncover)
    in->SetSize(full_width_, full_height_);
  else
    in->SetPosition(home_x_, home_y_);
}

void CSlideShowContainer::SetState(ControlState state) {
  CControlContainer::SetState(state);
  if (state != ControlState::Hidden) UpdateStateLook();
}

void CSlideShowContainer::UpdateStateLook() {
  if (state() == ControlState::Disabled || hovered()) return;
  ShowLookImage(incoming_.get(), Look::Normal);
}

void CSlideShowContainer::OnClick(const PointerArgs& at) {
  if (state() != ControlState::Normal) return;
  CRefPtr<CContainer> keep(this);
  Report(owner_event::kChosen);
}

void CSlideShowContainer::OnEnter(const PointerArgs& at) {
  CControlContainer::OnEnter(at);
  UpdateStateLook();
}

void CSlideShowContainer::OnLeave(const PointerArgs& at) {
  CControlContainer::OnLeave(at);
  UpdateStateLook();
}

void CSlideShowContainer::OnWidthChanged() {
  client()->SetWidth(widget()->width() - 2 * HorizontalMargin());
  incoming_->SetWidth(client()->width());
  outgoing_->SetWidth(client()->width());
}

void CSlideShowContainer::OnHeightChanged() {
  client()->SetHeight(widget()->height() - 2 * VerticalMargin());
  incoming_->SetHeight(client()->height());
  outgoing_->SetHeight(client()->height());
}

}  // namespace gui
