#include "gui/controls/entry/action_item_container.h"

#include "gui/controls/owner_events.h"
#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"
#include "platform/byte_reader.h"

namespace gui {

namespace {
constexpr uint32_t kAlphaMask = 0x00FFFFFF, kAlphaShift = 24;
uint32_t U32(std::span<const uint8_t> v) { return platform::ByteReader(v).U32(); }
}  // namespace

CActionItemContainer::CActionItemContainer(CWidget* parent) : CControlContainer(parent) {
  CWidget* host = new CWidget(client());
  host_ = host;
  CWidget* icon = new CWidget(client());
  icon->SetSize(kIconSize, kIconSize);
  icon->SetVisible(false);
  icon_ = icon;
  label_ = new CTextLabel(host);
  label_->SetFontSize(int32_t(ControlServices().VerticalScale() * kTextSize));
  label_->SetWrap(Lines::Single, BreakAt::Words);
  label_->widget()->SetForeground(kLabelForeground);
  label_->widget()->SetAutoSize(true, false, true);
}

bool CActionItemContainer::InRemoveZone(const PointerArgs& at) const {
  int32_t w = client()->width(), h = client()->height();
  return at.x > w - kRemoveZone && at.x <= w && at.y > 0 && at.y <= h;
}

bool CActionItemContainer::InIconZone(const PointerArgs& at) const {
  int32_t w = client()->width(), h = client()->height();
  return at.x > w - kZoneLeft && at.x <= w - kZoneRight && at.y > h / 2 - kZoneAbove &&
         at.y <= h / 2 + kZoneBelow;
}

void CActionItemContainer::ReportAction(ItemAction action) {
  // The owner may remove this entry from its list: it stays alive until the report returns.
  CRefPtr<CContainer> keep(this);
  CRefPtr<CWidget> keep_widget(widget());
  uint32_t data = uint32_t(action);
  Report(owner_event::kChosen, &data);
}

void CActionItemContainer::Activate() {
  CRefPtr<CContainer> keep(this);
  ReportAction(ItemAction::Open);
  if (widget()) UpdateStateLook();
}

void CActionItemContainer::ApplyAttributes(std::span<const AttributeEntry> attributes) {
  CControlContainer::ApplyAttributes(attributes);
  for (const AttributeEntry& a : attributes) {
    if (a.id == attribute::kItemLabelWidth) {
      label_width_ = int32_t(U32(a.value));
      widget()->SetWidth(label_width_);
    }
    if (a.id == attribute::kFocusedLabelBackground) focused_label_background_ = U32(a.value);
    if (a.id == attribute::kActionIcon) icon_id_ = platform::ByteReader(a.value).U16();
    if (a.id == attribute::kActionIconInZone) icon_in_zone_id_ = platform::ByteReader(a.value).U16();
  }
  if (FontSize() != 0) label_->SetFontSize(int32_t(FontSize()));
  label_background_ = label_->widget()->background();
  UpdateStateLook();
}

void CActionItemContainer::SetValue(std::vector<uint8_t> value) {
  bool present = !value.empty();
  CControlContainer::SetValue(std::move(value));
  if (!present) return;
  if (auto text = FormatValue(this->value(), valueType(), DisplayFlag::Signed)) text_ = std::move(*text);
  label_->widget()->SetWidth(label_width_);
  label_->SetText(text_);
  CWidget* lw = label_->widget();
  lw->SetTop(client()->height() / 2 - lw->height() / 2);
  PlaceIcon();
}

void CActionItemContainer::PlaceIcon() {
  if (CWidget* icon = icon_.get())
    icon->SetPosition(client()->width() - icon->width() - kIconFromRight,
                      client()->height() / 2 - icon->height() / 2);
}

void CActionItemContainer::SetState(ControlState state) {
  CControlContainer::SetState(state);
  if (state != ControlState::Hidden) UpdateStateLook();
}

void CActionItemContainer::UpdateStateLook() {
  Look look = CurrentLook();
  bool on_path = look == Look::Normal && widget()->OnFocusPath();
  uint32_t background = Background(look),
           text = TextColour(look == Look::HoverFocused ? Look::HoverFocused : look);
  uint32_t label_background = label_background_;
  if (look == Look::Focused || look == Look::HoverFocused) label_background = focused_label_background_;
  if (on_path) {
    background = (Background(Look::Focused) & kAlphaMask) | uint32_t(kFocusPathAlpha) << kAlphaShift;
    text = TextColour(Look::Focused);
    label_background = focused_label_background_;
  }
  CWidget* w = widget();
  if (background && background != w->background()) w->SetBackground(background);
  CWidget* lw = label_->widget();
  if (text && text != lw->foreground()) lw->SetForeground(text);
  if (look != Look::Disabled && label_background && label_background != lw->background())
    lw->SetBackground(label_background);
  // The action icon shows while the pointer is over the entry, lit while it is in the zone.
  CWidget* icon = icon_.get();
  if (!icon || !icon_id_ || !icon_in_zone_id_) return;
  bool shown = look == Look::Hover || look == Look::HoverFocused;
  icon->SetVisible(shown);
  if (CGuiContext* context = w->context(); shown && context) {
    icon->SetImage(context->images().ById(kImagePackageGuid, in_zone_ ? icon_in_zone_id_ : icon_id_));
    icon->SetDrawImage(true);
  }
}

void CActionItemContainer::OnClick(const PointerArgs& at) {
  if (Inert()) return;
  if (InRemoveZone(at)) ReportAction(ItemAction::Remove);
}

void CActionItemContainer::OnOtherButton(const PointerArgs& at) {
  if (Inert() || InRemoveZone(at)) return;
  CRefPtr<CContainer> keep(this);
  ReportAction(ItemAction::Open);
  if (widget()) UpdateStateLook();
}

void CActionItemContainer::OnEnter(const PointerArgs& at) {
  if (Inert()) return;
  bool zone = InIconZone(at);
  if (zone == in_zone_ && hovered()) return;
  in_zone_ = zone;
  CControlContainer::OnEnter(at);
  UpdateStateLook();
}

void CActionItemContainer::OnLeave(const PointerArgs& at) {
  if (Inert()) return;
  CControlContainer::OnLeave(at);
  in_zone_ = false;
  UpdateStateLook();
}

bool CActionItemContainer::OnKey(ActionCode action) {
  if (Inert()) return false;
  if (action == action::kEnter) return true;
  CGuiContext* context = widget()->context();
  uint16_t scan = context ? context->application().LastKey().scan_code : 0;
  if (scan == kF4Scan) {
    ReportAction(ItemAction::Open);
    return true;
  }
  if (scan == kDeleteScan) {
    ReportAction(ItemAction::Remove);
    return true;
  }
  return CControlContainer::OnKey(action);
}

void CActionItemContainer::OnFocusIn() {
  CControlContainer::OnFocusIn();
  UpdateStateLook();
}

void CActionItemContainer::OnFocusOut() {
  CControlContainer::OnFocusOut();
  in_zone_ = false;
  UpdateStateLook();
}

void CActionItemContainer::OnFocusPathChanged() {
  CControlContainer::OnFocusPathChanged();
  UpdateStateLook();
}

void CActionItemContainer::OnWidthChanged() {
  CControlContainer::OnWidthChanged();
  if (CWidget* host = host_.get()) host->SetWidth(client()->width());
  PlaceIcon();
}

void CActionItemContainer::OnHeightChanged() {
  CControlContainer::OnHeightChanged();
  if (CWidget* host = host_.get()) host->SetHeight(client()->height());
  PlaceIcon();
}

}  // namespace gui
