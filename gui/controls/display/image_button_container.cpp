/*
 * Shows one of several pictures according to the button's state and reports a choice to the owner
 * on click or Enter. State, hover, focus and attribute changes all end in UpdateStateLook, which
 * picks the ids and hands them to Show. The image layer carries the main picture, and the overlay
 * is used only for the focused alternate look.
 */
#include "gui/controls/display/image_button_container.h"

#include "gui/controls/owner_events.h"
#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"

namespace gui {

CImageButtonContainer::CImageButtonContainer(CWidget* parent) : CControlContainer(parent) {
  image_ = new CWidget(client());
  overlay_ = new CWidget(client());
  widget()->SetEnabled(true);
}

void CImageButtonContainer::ApplyAttributes(std::span<const AttributeEntry> attributes) {
  CControlContainer::ApplyAttributes(attributes);
  // The two layers do the drawing, so the control's own widget must not paint a picture beneath
  // them.
  widget()->SetDrawImage(false);
  if (uint32_t background = Background(Look::Normal)) image_->SetBackground(background);
  UpdateStateLook();
}

void CImageButtonContainer::Show(CWidget* layer, uint16_t id) {
  CGuiContext* context = widget()->context();
  // Id 0 means the look has no picture; the layer then keeps what it already shows.
  if (!context || id == 0) return;
  layer->SetImage(context->images().ById(SlotGuid(size_t(Look::Normal)), id));
  layer->SetDrawImage(true);
  if (layer == image_.get()) shown_ = id;
}

// The first matching case wins: disabled or greyed, then hovered, then focused, then resting. A
// hovered button that also has focus therefore takes the hovered look. With the alternate look on,
// the resting picture is the hover id, and focus adds the focused picture on top of it.
void CImageButtonContainer::UpdateStateLook() {
  uint16_t normal = SlotId(size_t(Look::Normal)), focused_id = SlotId(size_t(Look::Focused)),
           disabled = SlotId(size_t(Look::Disabled)), hover = SlotId(size_t(Look::Hover)),
           hover_focused = SlotId(size_t(Look::HoverFocused));
  bool alternate = alternate_ == AlternateLook::On;
  bool overlay = false;
  if (state() == ControlState::Disabled || greyed()) {
    // A button given a picture of its own for the disabled look shows it; others show their resting one.
    Show(image_.get(), disabled ? disabled : alternate ? hover : normal);
  } else if (hovered()) {
    if (hover == 0) return;  // no hover picture: the look stays
    Show(image_.get(), alternate ? hover_focused : focused_id);
  } else if (focused()) {
    if (alternate) {
      Show(image_.get(), hover);
      Show(overlay_.get(), focused_id);
      overlay = true;
    } else {
      Show(image_.get(), focused_id);
    }
  } else {
    Show(image_.get(), alternate ? hover : normal);
  }
  if (!overlay) overlay_->SetDrawImage(false);
}

void CImageButtonContainer::SetState(ControlState state) {
  CControlContainer::SetState(state);
  // A hidden button keeps its last look; it is chosen afresh when another state is set.
  if (state != ControlState::Hidden) UpdateStateLook();
}

void CImageButtonContainer::Activate() {
  // The owner may rebuild the page: this button stays alive until the report returns.
  CRefPtr<CContainer> keep(this);
  // The widget is held as well as the container, because the owner's handler runs inside the
  // report.
  CRefPtr<CWidget> keep_widget(widget());
  Report(owner_event::kChosen);
  // The report may have detached the widget, so it is asked for again before the look is updated.
  if (widget()) UpdateStateLook();
}

void CImageButtonContainer::OnClick(const PointerArgs& at) {
  if (!Inert()) Activate();
}

bool CImageButtonContainer::OnKey(ActionCode action) {
  if (action != action::kEnter) return CControlContainer::OnKey(action);
  Activate();
  return true;
}

void CImageButtonContainer::OnEnter(const PointerArgs& at) {
  // A repeated enter while already hovered is dropped.
  if (Inert() || hovered()) return;
  // The base call goes first because UpdateStateLook reads hovered().
  CControlContainer::OnEnter(at);
  UpdateStateLook();
}

void CImageButtonContainer::OnLeave(const PointerArgs& at) {
  if (Inert()) return;
  CControlContainer::OnLeave(at);
  UpdateStateLook();
}

void CImageButtonContainer::OnFocusIn() {
  // The base handler runs before the look is chosen, since the choice depends on focused().
  CControlContainer::OnFocusIn();
  UpdateStateLook();
}

void CImageButtonContainer::OnFocusOut() {
  CControlContainer::OnFocusOut();
  UpdateStateLook();
}

void CImageButtonContainer::OnWidthChanged() {
  // The margin counts on both sides, and both layers then fill the client area so that their
  // pictures line up.
  client()->SetWidth(widget()->width() - 2 * HorizontalMargin());
  image_->SetWidth(client()->width());
  overlay_->SetWidth(client()->width());
}

void CImageButtonContainer::OnHeightChanged() {
  client()->SetHeight(widget()->height() - 2 * VerticalMargin());
  image_->SetHeight(client()->height());
  overlay_->SetHeight(client()->height());
}

}  // namespace gui
