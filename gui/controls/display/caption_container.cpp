/*
 * Formats a bound value as text, shows it in a label and keeps the sizes of label and control in
 * step. Size flows one way per dimension: where the label sizes itself, FitToLabel makes the
 * control follow it; elsewhere the size handlers make the label follow the client area. Attributes
 * set alignment, font, colours and the sizing mode, so they determine how later values are laid
 * out. State, hover and focus changes all lead to UpdateStateLook, and a click goes to the owner.
 */
#include "gui/controls/display/caption_container.h"

#include "gui/controls/owner_events.h"
#include "gui/toolkit/core/widget.h"
#include "platform/byte_reader.h"

namespace gui {

CCaptionContainer::CCaptionContainer(CWidget* parent) : CControlContainer(parent) {
  label_ = new CTextLabel(client());
  label_->SetFontSize(int32_t(ControlServices().VerticalScale() * kTextSize));
  label_->SetAlignment(HorizontalAlign::Left, VerticalAlign::Top);
  CWidget* w = label_->widget();
  w->SetAutoSize(false, false, true);
  w->SetWidth(kLabelWidth);
  w->SetForeground(kLabelForeground);
  // A text longer than its room ends in an ellipsis; the pointer on it shows the whole text.
  label_->SetOverflow(Overflow::Ellipsis);
}

// The base class runs first, since the font, colours and sizing flags read below come from it or
// the widget.
void CCaptionContainer::ApplyAttributes(std::span<const AttributeEntry> attributes) {
  CControlContainer::ApplyAttributes(attributes);
  // An alignment not named again keeps its value.
  HorizontalAlign horizontal = label_->horizontal();
  VerticalAlign vertical = label_->vertical();
  for (const AttributeEntry& a : attributes) {
    uint8_t first = a.value.empty() ? 0 : a.value[0];
    if (a.id == attribute::kTextAlignment) horizontal = HorizontalAlign(first);
    if (a.id == kVerticalAlignment) vertical = VerticalAlign(first);
    if (a.id == kNominalHeight) nominal_height_ = platform::ByteReader(a.value).U16();
  }
  label_->SetAlignment(horizontal, vertical);
  ApplyFont(label_);
  CWidget* w = widget();
  CWidget* lw = label_->widget();
  lw->SetBackground(Background(Look::Normal) ? Background(Look::Normal) : w->background());
  // Records the widget's own background as the normal one when the attributes name none, so that
  // UpdateStateLook has a colour to return to after another look.
  if (!Background(Look::Normal)) SetBackgroundColour(Look::Normal, w->background());
  lw->SetAutoSize(false, w->AutoWidth(), w->AutoHeight());
  // With a fixed height, the control's present height replaces any nominal height read from the
  // attributes above.
  if (!lw->AutoHeight()) nominal_height_ = w->height();
  UpdateStateLook();
}

// An empty value keeps the old text and only refits. A value that formats to an empty text is not
// passed to the label, but it does empty text_, which makes FitToLabel collapse the self-sizing
// dimensions to 0.
void CCaptionContainer::SetValue(std::vector<uint8_t> value) {
  bool present = !value.empty();
  CControlContainer::SetValue(std::move(value));
  CWidget* w = widget();
  CWidget* lw = label_->widget();
  if (present) {
    // A value without a text form leaves the shown text as it was.
    if (auto formatted = FormatValue(this->value(), valueType(), DisplayFlag::Signed)) {
      text_ = std::move(*formatted);
      if (!text_.empty()) {
        // The nominal height is applied before the text; FitToLabel may then raise it when the
        // label sizes its own height.
        if (nominal_height_ != 0) {
          if (!lw->AutoHeight()) lw->SetHeight(nominal_height_);
          w->SetHeight(nominal_height_);
        }
        label_->SetText(text_);
      }
    }
  }
  FitToLabel();
}

void CCaptionContainer::FitToLabel() {
  CWidget* w = widget();
  CWidget* lw = label_->widget();
  if (lw->AutoHeight()) {
    int32_t h = lw->height() + 2 * VerticalMargin();
    // The label's height is compared without its margins, which are added only when it is the
    // larger. With nominal height 30 and margin 4, a label of 28 gives 30 and a label of 40 gives
    // 48.
    w->SetHeight(text_.empty() ? 0 : (lw->height() > nominal_height_ ? h : nominal_height_));
  }
  if (lw->AutoWidth()) w->SetWidth(text_.empty() ? 0 : lw->width() + 2 * HorizontalMargin());
}

void CCaptionContainer::SetState(ControlState state) {
  CControlContainer::SetState(state);
  if (state != ControlState::Hidden) UpdateStateLook();
}

void CCaptionContainer::UpdateStateLook() {
  Look look = CurrentLook();
  uint32_t text = TextColour(look), background = Background(look);
  CWidget* lw = label_->widget();
  if (text && text != lw->foreground()) lw->SetForeground(text);
  // Background 0 is applied only for the normal look; any other look without a background keeps
  // the current one.
  if ((background || look == Look::Normal) && background != widget()->background())
    widget()->SetBackground(background);
}

void CCaptionContainer::OnClick(const PointerArgs& at) {
  if (Inert()) return;
  UpdateStateLook();
  // The owner hears a click even with owner value 0: it moves the focus to the question.
  if (owner()) {
    // The owner may drop this control while handling the click, so a reference is held until the
    // call returns.
    CRefPtr<CContainer> keep(this);
    owner()->OnControlEvent(OwnerValue(), owner_event::kClicked, nullptr);
  }
}

void CCaptionContainer::OnEnter(const PointerArgs& at) {
  if (Inert() || hovered()) return;
  CControlContainer::OnEnter(at);
  UpdateStateLook();
}

void CCaptionContainer::OnLeave(const PointerArgs& at) {
  if (Inert()) return;
  CControlContainer::OnLeave(at);
  UpdateStateLook();
}

void CCaptionContainer::OnFocusIn() {
  CControlContainer::OnFocusIn();
  UpdateStateLook();
}

void CCaptionContainer::OnFocusOut() {
  CControlContainer::OnFocusOut();
  UpdateStateLook();
}

void CCaptionContainer::OnWidthChanged() {
  CControlContainer::OnWidthChanged();
  client()->SetWidth(widget()->width() - 2 * HorizontalMargin());
  // A self-sizing label is left alone, because there its width determines the control's through
  // FitToLabel and not the reverse.
  if (!label_->widget()->AutoWidth()) label_->widget()->SetWidth(client()->width());
}

void CCaptionContainer::OnHeightChanged() {
  CControlContainer::OnHeightChanged();
  client()->SetHeight(widget()->height() - 2 * VerticalMargin());
  if (!label_->widget()->AutoHeight()) label_->widget()->SetHeight(client()->height());
}

}  // namespace gui
