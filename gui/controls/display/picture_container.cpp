#include "gui/controls/display/picture_container.h"

#include "gui/toolkit/core/widget.h"

namespace gui {

namespace {
constexpr uint32_t kInvisibleHover = 0xFFFFFFFF;
}  // namespace

CPictureContainer::CPictureContainer(CWidget* parent) : CControlContainer(parent) {
  image_ = new CWidget(client());
  hover_ = new CWidget(client());
}

void CPictureContainer::ApplyAttributes(std::span<const AttributeEntry> attributes) {
  CControlContainer::ApplyAttributes(attributes);
  // The layers show the pictures; the control's own widget does not.
  widget()->SetDrawImage(false);
  // A look has a picture as a whole firmware file or as an id in the image package.
  disabled_image_ = LookFile(Look::Disabled) || SlotId(size_t(Look::Disabled)) != 0;
  hover_image_ = LookFile(Look::Hover) || SlotId(size_t(Look::Hover)) != 0;
  if (!hover_image_) hover_->SetAlpha(0);
  if (uint32_t background = Background(Look::Normal)) image_->SetBackground(background);
  UpdateStateLook();
}

void CPictureContainer::SetState(ControlState state) {
  CControlContainer::SetState(state);
  if (state != ControlState::Hidden) UpdateStateLook();
}

void CPictureContainer::UpdateStateLook() {
  if (state() == ControlState::Disabled || greyed()) {
    if (disabled_image_) ShowLookImage(image_.get(), Look::Disabled);
    return;
  }
  if (hovered()) {
    if (hover_image_) {
      hover_->SetAlpha(255);
      ShowLookImage(hover_.get(), Look::Hover);
    } else {
      hover_->SetBackground(kInvisibleHover);  // at alpha 0: nothing shows
    }
    return;
  }
  // Leaving takes the hover picture away again, so the normal one is what shows at rest.
  if (hover_image_) hover_->SetAlpha(0);
  ShowLookImage(image_.get(), Look::Normal);
}

void CPictureContainer::OnEnter(const PointerArgs& at) {
  if (Inert() || hovered()) return;
  CControlContainer::OnEnter(at);
  UpdateStateLook();
}

void CPictureContainer::OnLeave(const PointerArgs& at) {
  if (Inert()) return;
  CControlContainer::OnLeave(at);
  UpdateStateLook();
}

void CPictureContainer::OnWidthChanged() {
  client()->SetWidth(widget()->width() - 2 * HorizontalMargin());
  image_->SetWidth(client()->width());
  hover_->SetWidth(client()->width());
}

void CPictureContainer::OnHeightChanged() {
  client()->SetHeight(widget()->height() - 2 * VerticalMargin());
  image_->SetHeight(client()->height());
  hover_->SetHeight(client()->height());
}

}  // namespace gui
