#include "gui/controls/entry/push_button_container.h"

#include "gui/controls/owner_events.h"
#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"
#include "platform/byte_reader.h"

namespace gui {

namespace {
constexpr uint32_t kEnteredData = 0, kLeftData = 1, kFocusGainedData = 1, kFocusLostData = 0;
constexpr uint32_t kAlphaMask = 0x00FFFFFF, kAlphaShift = 24;
constexpr uint8_t kAlignments = 3;
// The icon of each row of the state look, by image slot (the slots that attributes 377 to 386 fill).
constexpr size_t kNormalIcon = 5, kFocusedIcon = 6, kHoverIcon = 7, kHoverFocusedIcon = 8, kDisabledIcon = 9;
constexpr size_t kFirstIconSlot = kNormalIcon, kLastIconSlot = kDisabledIcon;

uint32_t U32(std::span<const uint8_t> v) { return platform::ByteReader(v).U32(); }
bool Flag(std::span<const uint8_t> v) { return !v.empty() && v[0] != 0; }
uint8_t FirstByte(std::span<const uint8_t> v) { return v.empty() ? 0 : v[0]; }

size_t IconSlot(Look look) {
  switch (look) {
    case Look::Disabled:
      return kDisabledIcon;
    case Look::Hover:
      return kHoverIcon;
    case Look::HoverFocused:
      return kHoverFocusedIcon;
    case Look::Focused:
      return kFocusedIcon;
    case Look::Normal:
      break;
  }
  return kNormalIcon;
}
}  // namespace

CPushButtonContainer::CPushButtonContainer(CWidget* parent) : CControlContainer(parent) {
  icon_ = new CWidget(client());
  CWidget* holder = new CWidget(client());
  holder_ = holder;
  label_ = new CTextLabel(holder);
  label_->SetFontSize(int32_t(ControlServices().VerticalScale() * kTextSize));
  label_->SetAlignment(align_, vertical_align_);
  // A caption longer than the button takes a second line where the button is tall enough, else it ends in
  // an ellipsis; the pointer on the button then shows the whole caption.
  label_->SetWrap(Lines::Multiple, BreakAt::Words);
  label_->SetOverflow(Overflow::Ellipsis);
  label_->widget()->SetForeground(kCaptionForeground);
  widget()->SetEnabled(true);
  holder_alpha_ = holder->alpha();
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

bool CPushButtonContainer::HasLookImage(Look look) const {
  return LookFile(look) || SlotId(size_t(look)) != 0;
}

bool CPushButtonContainer::HasIcons() const {
  for (size_t slot = kFirstIconSlot; slot <= kLastIconSlot; slot++)
    if (SlotId(slot) != 0) return true;
  return false;
}

void CPushButtonContainer::SetFocusImage(std::span<const uint8_t> guid, uint16_t id) {
  SetFocusedImage(guid, id);
  if (HasLookImage(Look::Focused)) look_uses_image_[size_t(Look::Focused)] = true;
}

void CPushButtonContainer::SetHoverImage(std::span<const uint8_t> guid, uint16_t id) {
  CControlContainer::SetHoverImage(guid, id);
  if (HasLookImage(Look::Hover)) look_uses_image_[size_t(Look::Hover)] = true;
}

int32_t CPushButtonContainer::LabelHeight() const {
  CWidget* lw = label_->widget();
  if (lw->AutoSize() || lw->AutoHeight()) return lw->height();
  return label_->TextHeight(lw->width());
}

void CPushButtonContainer::PlaceBesideIcon() {
  CWidget* w = widget();
  CWidget* h = holder_.get();
  CWidget* i = icon_.get();
  CWidget* lw = label_->widget();
  if (!h || !i) return;
  if (layout_ == ButtonLayout::IconLeft) {
    i->SetLeft(kIconEdge);
    h->SetLeft(i->width() + kIconGap);
  } else {
    h->SetLeft(kIconEdge);
    i->SetLeft(h->width() + kIconGap);
  }
  lw->SetTop(w->height() / 2 - lw->height() / 2);
  if (i->height() < w->height()) i->SetTop(w->height() / 2 - i->height() / 2);
}

// Lays the caption and the icon out after a new text: from the value, or from SetCaption, which changes
// the button's size only while the holder sizes itself.
void CPushButtonContainer::LayOut(bool from_value) {
  CWidget* w = widget();
  CWidget* h = holder_.get();
  CWidget* i = icon_.get();
  CWidget* lw = label_->widget();
  if (!h || !i) return;
  bool holder_fits = h->AutoSize() || h->AutoWidth();
  bool icons = HasIcons();
  switch (layout_) {
    case ButtonLayout::CaptionOnly:
    case ButtonLayout::IconAbove:
      if (!holder_fits && (!from_value || layout_ == ButtonLayout::CaptionOnly)) {
        label_->SetText(caption_);
        // A label that sizes itself to its text still spans the holder.
        if (layout_ == ButtonLayout::CaptionOnly) {
          OnWidthChanged();
          OnHeightChanged();
        }
        // A caption taller than the button makes a button that sizes its height grow to it.
        int32_t needed = label_->TextHeight(lw->width()) + kCaptionGrowth;
        if (from_value && w->AutoHeight() && needed > w->height()) w->SetHeight(needed);
        return;
      }
      lw->SetWidth(caption_width_);
      label_->SetText(caption_);
      if (layout_ == ButtonLayout::CaptionOnly || !from_value) {
        w->SetWidth(lw->width());
        h->SetWidth(lw->width());
        return;
      }
      if (!icons) return;
      {
        int32_t label_height = LabelHeight();
        lw->SetHeight(label_height);
        w->SetWidth(caption_width_);
        w->SetHeight(i->height() + label_height);
        i->SetPosition(caption_width_ / 2 - i->width() / 2, 0);
        h->SetPosition(0, i->height());
        h->SetSize(caption_width_, label_height);
        lw->SetPosition(caption_width_ / 2 - lw->width() / 2, 0);
      }
      return;
    case ButtonLayout::IconLeft:
    case ButtonLayout::IconRight:
      if (holder_fits) {
        lw->SetWidth(caption_width_);
        label_->SetText(caption_);
        if (!icons) {
          w->SetWidth(lw->width());
          return;
        }
        w->SetWidth(i->width() + lw->width() + kIconRowExtra);
        h->SetWidth(lw->width());
      } else {
        // Without icons the caption keeps the whole width: taking the icon's room from it at every new
        // value would narrow the button each time.
        int32_t width = icons ? w->width() - i->width() - kIconGap : w->width();
        h->SetWidth(width);
        lw->SetWidth(width);
        label_->SetText(caption_);
        if (!icons) return;
      }
      PlaceBesideIcon();
      return;
  }
}

void CPushButtonContainer::SetCaption(std::u16string_view text) {
  caption_.assign(text);
  LayOut(false);
}

void CPushButtonContainer::ApplyAttributes(std::span<const AttributeEntry> attributes) {
  CControlContainer::ApplyAttributes(attributes);
  CWidget* w = widget();
  CWidget* h = holder_.get();
  CWidget* lw = label_->widget();
  for (const AttributeEntry& a : attributes) {
    switch (a.id) {
      case attribute::kCaptionAlign:
        align_ = HorizontalAlign(FirstByte(a.value) % kAlignments);
        label_->SetAlignment(align_, vertical_align_);
        break;
      case attribute::kCaptionVerticalAlign:
        vertical_align_ = VerticalAlign(FirstByte(a.value) % kAlignments);
        label_->SetAlignment(align_, vertical_align_);
        break;
      case attribute::kCaptionHolderHeight:
        lw->SetAutoSize(false, false, false);
        if (h) h->SetAutoSize(false, false, true);
        break;
      case attribute::kCaptionFits:
        lw->SetAutoSize(Flag(a.value), false, false);
        break;
      case attribute::kCaptionFitsHeight:
        lw->SetAutoSize(false, false, true);
        break;
      case attribute::kCaptionLeft:
        lw->SetLeft(int32_t(U32(a.value)));
        break;
      case attribute::kHolderFits:
        if (h) h->SetAutoSize(Flag(a.value), false, false);
        break;
      case attribute::kIconSize:
        if (CWidget* i = icon_.get()) i->SetSize(int32_t(U32(a.value)), int32_t(U32(a.value)));
        break;
      case attribute::kButtonWidth:
        caption_width_ = int32_t(U32(a.value));
        w->SetWidth(caption_width_);
        break;
      case attribute::kButtonLayout:
        if (FirstByte(a.value) <= uint8_t(ButtonLayout::IconAbove))
          layout_ = ButtonLayout(FirstByte(a.value));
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
  for (Look look : {Look::Focused, Look::Disabled, Look::Hover, Look::HoverFocused})
    if (HasLookImage(look)) look_uses_image_[size_t(look)] = true;
  ApplyFont(label_);
  if (!Background(Look::Normal)) SetBackgroundColour(Look::Normal, w->background());
  if (!caption_background_) caption_background_ = lw->background();
  if (h) holder_alpha_ = h->alpha();
  if (layout_ == ButtonLayout::CaptionOnly) lw->SetWidth(client()->width() - lw->left());
  // A centred caption of a button of fixed width stays clear of the button's edges: a longer one wraps or
  // ends in an ellipsis there. A button that sizes itself to its caption keeps its width.
  bool fixed = !lw->AutoSize() && !lw->AutoWidth() && !(h && (h->AutoSize() || h->AutoWidth()));
  label_->SetInsets(fixed && align_ == HorizontalAlign::Centre ? kCaptionEdge : 0, 0);
  UpdateStateLook();
}

void CPushButtonContainer::SetValue(std::vector<uint8_t> value) {
  bool present = !value.empty();
  CControlContainer::SetValue(std::move(value));
  if (!present) return;
  if (auto text = FormatValue(this->value(), valueType(), DisplayFlag::Signed)) {
    caption_ = std::move(*text);
    LayOut(true);
  }
}

void CPushButtonContainer::SetState(ControlState state) {
  CControlContainer::SetState(state);
  if (state != ControlState::Hidden) UpdateStateLook();
}

CPushButtonContainer::StateRow CPushButtonContainer::CurrentRow() const {
  if (state() == ControlState::Disabled || greyed()) return {Look::Disabled, false};
  if (hovered()) return {focused() ? Look::HoverFocused : Look::Hover, false};
  if (focused()) return {Look::Focused, false};
  if (widget()->OnFocusPath()) return {Look::Focused, true};
  return {Look::Normal, false};
}

void CPushButtonContainer::ShowIcon(Look look) {
  CWidget* i = icon_.get();
  CGuiContext* context = widget()->context();
  size_t slot = IconSlot(look);
  if (!i || !context || layout_ == ButtonLayout::CaptionOnly || SlotId(slot) == 0) return;
  i->SetImage(context->images().ById(SlotGuid(slot), SlotId(slot)));
  i->SetDrawImage(true);
}

void CPushButtonContainer::UpdateStateLook() {
  CControlContainer::UpdateStateLook();
  StateRow row = CurrentRow();
  Look look = row.look;
  CWidget* w = widget();
  CWidget* h = holder_.get();
  CWidget* lw = label_->widget();
  if (!h) return;
  // The picture of the look, or its background colour when the look shows no picture.
  uint32_t background = 0;
  bool apply_background = false;
  if (look == Look::Normal) {
    if (HasLookImage(Look::Normal)) {
      ShowLookImage(h, Look::Normal);
    } else {
      h->SetDrawImage(false);
    }
    background = Background(Look::Normal);
    apply_background = true;
  } else if (look_uses_image_[size_t(look)]) {
    ShowLookImage(h, look);
  } else {
    h->SetDrawImage(false);
    background = Background(look);
    // On the way to the focus but not focused: a faint focused background.
    if (row.focus_path) background = (background & kAlphaMask) | uint32_t(kFocusPathAlpha) << kAlphaShift;
    apply_background = background != 0;
  }
  if (apply_background && background != w->background()) w->SetBackground(background);

  uint32_t text = row.focus_path ? FocusPathText() : TextColour(look);
  if (!row.focus_path && h->alpha() != holder_alpha_) h->SetAlpha(holder_alpha_);
  if (text && text != lw->foreground()) lw->SetForeground(text);

  if (look != Look::Disabled) {
    uint32_t caption_background = caption_background_;
    if (look == Look::Focused || look == Look::HoverFocused)
      caption_background = focused_caption_background_ ? focused_caption_background_ : lw->background();
    if (caption_background != lw->background()) lw->SetBackground(caption_background);
  }
  ShowIcon(look);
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
  // Without an icon the caption fills the holder, from its left inset on, so that its alignment places the
  // text in the button.
  CWidget* lw = label_->widget();
  if (layout_ == ButtonLayout::CaptionOnly) lw->SetWidth(client()->width() - lw->left());
}

void CPushButtonContainer::OnHeightChanged() {
  CControlContainer::OnHeightChanged();
  if (CWidget* holder = holder_.get()) holder->SetHeight(client()->height());
  CWidget* lw = label_->widget();
  if (layout_ != ButtonLayout::IconAbove) lw->SetHeight(client()->height());
}

}  // namespace gui
