#include "gui/controls/keyboard/soft_keyboard_container.h"

#include <algorithm>

#include "gui/controls/keyboard/soft_keyboard_bridge.h"
#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"

namespace gui {

CSoftKeyboardContainer::CSoftKeyboardContainer(CWidget* parent, CSoftKeyboardBridge& bridge)
    : CControlContainer(parent), bridge_(bridge) {
  CWidget* image = new CWidget(client());
  image->SetBackground(kKeysBackground);
  image->SetEnabled(true);
  image->SetAcceptsPointer(true);
  image_ = image;
  widget()->SetBackground(kFrameColour);
  widget()->SetEnabled(true);
  widget()->SetAcceptsPointer(true);
  SetBehaviour(PointerBehaviour::None);
}

void CSoftKeyboardContainer::SetTitleHeight(int32_t height) {
  title_ = height;
  OnYChanged();
  OnHeightChanged();
}

bool CSoftKeyboardContainer::OverFrame() const {
  // The frame is the window and its client around the keys; the keys are the image.
  CGuiContext* context = widget()->context();
  CWidget* hovered = context ? context->pointer().hovered() : nullptr;
  return hovered && (hovered == widget() || hovered == client());
}

void CSoftKeyboardContainer::OnPress(const PointerArgs& at) {
  // Only the frame and the title bar drag the window; a press on a key is the keyboard's.
  drag_allowed_at_press_ = drag_allowed_ || OverFrame();
  SetBehaviour(drag_allowed_at_press_ ? PointerBehaviour::Drag : PointerBehaviour::None);
  CStyledContainer::OnPress(at);
  pressed_ = true;
}

void CSoftKeyboardContainer::OnRelease(const PointerArgs& at) {
  CStyledContainer::OnRelease(at);
  pressed_ = false;
  CWidget* w = widget();
  CGuiContext* context = w->context();
  if (CWidget* screen = context ? context->ScreenRoot() : nullptr) {
    int32_t left = std::clamp(w->left(), 0, std::max(0, screen->width() - w->width()));
    int32_t top = std::clamp(w->top(), 0, std::max(0, screen->height() - w->height()));
    if (left != w->left() || top != w->top()) w->SetPosition(left, top);
  }
  if (efi::SoftKeyboardProtocol* keyboard = bridge_.protocol())
    efi::Ignore(keyboard->SetPosition(keyboard, 0, w->AbsoluteY() + VerticalMargin() + title_,
                                      w->AbsoluteX() + HorizontalMargin() + kImageInset));
  drag_allowed_ = drag_allowed_at_press_ = false;
  SetBehaviour(PointerBehaviour::None);
}

void CSoftKeyboardContainer::OnEnter(const PointerArgs& at) { drag_allowed_ = OverFrame(); }

void CSoftKeyboardContainer::OnLeave(const PointerArgs& at) { drag_allowed_ = !OverFrame(); }

void CSoftKeyboardContainer::OnXChanged() {
  if (CWidget* image = image_.get()) image->SetLeft(kImageInset);
}

void CSoftKeyboardContainer::OnYChanged() {
  if (CWidget* image = image_.get()) image->SetTop(title_);
}

void CSoftKeyboardContainer::OnWidthChanged() {
  client()->SetWidth(widget()->width() - 2 * HorizontalMargin());
  if (CWidget* image = image_.get()) image->SetWidth(client()->width() - 2 * kImageInset);
}

void CSoftKeyboardContainer::OnHeightChanged() {
  client()->SetHeight(widget()->height() - 2 * VerticalMargin());
  if (CWidget* image = image_.get()) image->SetHeight(client()->height() - title_ - kImageInset);
}

}  // namespace gui
