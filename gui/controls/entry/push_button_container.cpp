#include "gui/controls/entry/push_button_container.h"

#include "gui/controls/owner_events.h"
#include "gui/toolkit/core/widget.h"
#include "platform/byte_reader.h"

namespace gui {

namespace {
constexpr uint32_t kEnteredData = 0, kLeftData = 1, kFocusGainedData = 1, kFocusLostData = 0;
constexpr uint32_t kAlphaMask = 0x00FFFFFF, kAlphaShift = 24;

uint32_t U32(std::span<const uint8_t> v) { return platform::ByteReader(v).U32(); }
bool Flag(std::span<const uint8_t> v) { return !v.empty() && v[0] != 0; }
}  // namespace

CPushButtonContainer::CPushButtonContainer(CWidget* parent) : CControlContainer(parent) {
  CWidget* holder = new CWidget(client());
  holder_ = holder;
  label_ = new CTextLabel(holder);
  label_->SetFontSize(int32_t(ControlServices().VerticalScale() * kTextSize));
  label_->SetAlignment(HorizontalAlign::Centre, VerticalAlign::Centre);
  label_->SetWrap(Lines::Single, BreakAt::Words);
  label_->widget()->SetForeground(kCaptionForeground);
  widget()->SetEnabled(true);
}

void CPushButtonContainer::ReportWith(uint32_t code, uint32_t data) {
  CRefPtr<CContainer> keep(this);
  Report(code, &data);
}

void CPushButtonContainer::Activate() {
  // The owner may close the dialog that holds this button: both stay alive until the report returns.
  CRefPtr<CContainer> keep(this);
  CRefPtr<CWidget> keep_widget(widget());
  if (report_hover_ == ReportHover::Yes) ReportWith(owner_event::kPointerOutOfButton, kLeftData);
  bool may = owner() && OwnerValue() != kNoOwner && OwnerValue() != kNoOwnerToo &&
             (widget()->enabled() || report_disabled_ == ReportWhenDisabled::Yes);
  if (may) owner()->OnControlEvent(OwnerValue(), owner_event::kChosen, nullptr);
  UpdateStateLook();
}

void CPushButtonContainer::SetCaption(std::u16string_view text) {
  caption_.assign(text);
  label_->SetText(caption_);
  OnWidthChanged();
  OnHeightChanged();
}

void CPushButtonContainer::ApplyAttributes(std::span<const AttributeEntry> attributes) {
  CControlContainer::ApplyAttributes(attributes);
  for (const AttributeEntry& a : attributes) {
    switch (a.id) {
      case attribute::kButtonWidth:
        caption_width_ = int32_t(U32(a.value));
        widget()->SetWidth(caption_width_);
        break;
      case attribute::kActivateOnFocus:
        activate_on_focus_ = Flag(a.value) ? ActivateOnFocus::Yes : ActivateOnFocus::No;
        break;
      case attribute::kCaptionBackground:
        caption_background_ = U32(a.value);
        break;
      case attribute::kFocusedCaptionBackground:
        focused_caption_background_ = U32(a.value);
        break;
      case attribute::kReportWhenDisabled:
        report_disabled_ = Flag(a.value) ? ReportWhenDisabled::Yes : ReportWhenDisabled::No;
        break;
      case attribute::kReportHover:
        report_hover_ = Flag(a.value) ? ReportHover::Yes : ReportHover::No;
        break;
      default:
        break;
    }
  }
  if (FontSize() != 0) label_->SetFontSize(int32_t(FontSize()));
  if (!Background(Look::Normal)) SetBackgroundColour(Look::Normal, widget()->background());
  if (!caption_background_) caption_background_ = label_->widget()->background();
  UpdateStateLook();
}

void CPushButtonContainer::SetValue(std::vector<uint8_t> value) {
  bool present = !value.empty();
  CControlContainer::SetValue(std::move(value));
  if (!present) return;
  if (auto text = FormatValue(this->value(), valueType(), DisplayFlag::Signed)) SetCaption(*text);
  // A caption taller than the button makes a button that sizes its height grow to it.
  CWidget* w = widget();
  CWidget* lw = label_->widget();
  int32_t needed = label_->TextHeight(lw->width()) + kCaptionGrowth;
  if (w->AutoHeight() && needed > w->height()) w->SetHeight(needed);
}

void CPushButtonContainer::SetState(ControlState state) {
  CControlContainer::SetState(state);
  if (state != ControlState::Hidden) UpdateStateLook();
}

void CPushButtonContainer::UpdateStateLook() {
  CControlContainer::UpdateStateLook();
  Look look = CurrentLook();
  bool on_path = look == Look::Normal && widget()->OnFocusPath();
  uint32_t background = Background(look == Look::HoverFocused ? Look::HoverFocused : look);
  uint32_t text = TextColour(look);
  uint32_t caption_background = caption_background_;
  if (look == Look::Focused || look == Look::HoverFocused)
    caption_background = focused_caption_background_ ? focused_caption_background_ : caption_background_;
  if (on_path) {
    // On the way to the focus but not focused: a faint focused background and the path's text colour.
    background = (Background(Look::Focused) & kAlphaMask) | uint32_t(kFocusPathAlpha) << kAlphaShift;
    text = TextColour(Look::Focused);
  }
  CWidget* w = widget();
  if ((background || look == Look::Normal) && background != w->background()) w->SetBackground(background);
  CWidget* lw = label_->widget();
  if (text && text != lw->foreground()) lw->SetForeground(text);
  if (look != Look::Disabled && caption_background != lw->background()) lw->SetBackground(caption_background);
}

void CPushButtonContainer::OnClick(const PointerArgs& at) {
  if (Inert() || activate_on_focus_ == ActivateOnFocus::Yes) return;
  Activate();
}

bool CPushButtonContainer::OnKey(ActionCode action) {
  if (action != action::kEnter) return CControlContainer::OnKey(action);
  Activate();
  return true;
}

void CPushButtonContainer::OnEnter(const PointerArgs& at) {
  if (Inert() || hovered()) return;
  CRefPtr<CContainer> keep(this);
  CControlContainer::OnEnter(at);
  UpdateStateLook();
  if (report_hover_ == ReportHover::Yes) ReportWith(owner_event::kPointerIntoButton, kEnteredData);
}

void CPushButtonContainer::OnLeave(const PointerArgs& at) {
  if (Inert()) return;
  CRefPtr<CContainer> keep(this);
  CControlContainer::OnLeave(at);
  UpdateStateLook();
  if (report_hover_ == ReportHover::Yes) ReportWith(owner_event::kPointerOutOfButton, kLeftData);
}

void CPushButtonContainer::OnFocusIn() {
  CRefPtr<CContainer> keep(this);
  CControlContainer::OnFocusIn();
  if (activate_on_focus_ == ActivateOnFocus::Yes) {
    if (state() == ControlState::Normal) Activate();
  } else {
    ReportWith(owner_event::kFocusGained, kFocusGainedData);
  }
  if (widget()) UpdateStateLook();
}

void CPushButtonContainer::OnFocusOut() {
  CRefPtr<CContainer> keep(this);
  CControlContainer::OnFocusOut();
  SetHovered(false);
  if (report_hover_ == ReportHover::Yes) ReportWith(owner_event::kPointerOutOfButton, kLeftData);
  ReportWith(owner_event::kFocusLost, kFocusLostData);
  if (widget()) UpdateStateLook();
}

void CPushButtonContainer::OnFocusPathChanged() {
  CControlContainer::OnFocusPathChanged();
  UpdateStateLook();
}

void CPushButtonContainer::OnWidthChanged() {
  CControlContainer::OnWidthChanged();
  if (CWidget* holder = holder_.get()) holder->SetWidth(client()->width());
  label_->widget()->SetWidth(client()->width());
}

void CPushButtonContainer::OnHeightChanged() {
  CControlContainer::OnHeightChanged();
  if (CWidget* holder = holder_.get()) holder->SetHeight(client()->height());
  label_->widget()->SetHeight(client()->height());
}

}  // namespace gui
