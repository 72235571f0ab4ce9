#include "gui/controls/entry/action_item_container.h"

#include "gui/controls/owner_events.h"
#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"
#include "platform/byte_reader.h"

namespace gui {

namespace {
constexpr uint32_t kAlphaMask = 0x00FFFFFF, kAlphaShift = 24;
constexpr uint8_t kAnchors = 4;
// The entry's icon in each look, by image slot (the slots that attributes 377 to 386 fill).
constexpr size_t kNormalIcon = 5, kFocusedIcon = 6, kHoverIcon = 7, kDisabledIcon = 9;
// The slots whose ids give the entry an icon at all.
constexpr size_t kIconSlots[] = {5, 6, 7, 9};
uint32_t U32(std::span<const uint8_t> v) { return platform::ByteReader(v).U32(); }
bool Flag(std::span<const uint8_t> v) { return !v.empty() && v[0] != 0; }
Anchor AnchorOf(std::span<const uint8_t> v) { return Anchor((v.empty() ? 0 : v[0]) % kAnchors); }
}  // namespace

CActionItemContainer::CActionItemContainer(CWidget* parent) : CControlContainer(parent) {
  item_icon_ = new CWidget(client());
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
  host_alpha_ = host->alpha();
}

bool CActionItemContainer::HasItemIcons() const {
  for (size_t slot : kIconSlots)
    if (SlotId(slot) != 0) return true;
  return false;
}

void CActionItemContainer::ShowItemIcon(size_t slot) {
  CWidget* i = item_icon_.get();
  CGuiContext* context = widget()->context();
  if (!i || !context || layout_ == ItemLayout::TextOnly || SlotId(slot) == 0) return;
  i->SetImage(context->images().ById(SlotGuid(slot), SlotId(slot)));
  i->SetDrawImage(true);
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
  CWidget* lw = label_->widget();
  CWidget* host = host_.get();
  for (const AttributeEntry& a : attributes) {
    switch (a.id) {
      case attribute::kItemLabelAnchor:
        lw->SetAnchors(AnchorOf(a.value), lw->VerticalAnchor());
        break;
      case attribute::kItemLabelVerticalAnchor:
        lw->SetAnchors(lw->HorizontalAnchor(), AnchorOf(a.value));
        break;
      case attribute::kItemLabelFitsHeight:
        lw->SetAutoSize(lw->AutoSize(), lw->AutoWidth(), Flag(a.value));
        break;
      case attribute::kItemLabelFits:
        lw->SetAutoSize(Flag(a.value), lw->AutoWidth(), lw->AutoHeight());
        break;
      case attribute::kItemLabelLeft:
        lw->SetLeft(int32_t(U32(a.value)));
        break;
      case attribute::kItemHostFits:
        if (host) host->SetAutoSize(Flag(a.value), false, false);
        break;
      case attribute::kItemIconSize:
        if (CWidget* i = item_icon_.get()) i->SetSize(int32_t(U32(a.value)), int32_t(U32(a.value)));
        break;
      case attribute::kItemLayout:
        if (!a.value.empty() && a.value[0] <= uint8_t(ItemLayout::IconAfter))
          layout_ = ItemLayout(a.value[0]);
        break;
      default:
        break;
    }
    if (a.id == attribute::kItemLabelWidth) {
      label_width_ = int32_t(U32(a.value));
      widget()->SetWidth(label_width_);
    }
    if (a.id == attribute::kFocusedLabelBackground) focused_label_background_ = U32(a.value);
    if (a.id == attribute::kActionIcon) icon_id_ = platform::ByteReader(a.value).U16();
    if (a.id == attribute::kActionIconInZone) icon_in_zone_id_ = platform::ByteReader(a.value).U16();
  }
  ApplyFont(label_);
  if (!Background(Look::Normal)) SetBackgroundColour(Look::Normal, widget()->background());
  label_background_ = label_->widget()->background();
  if (host) host_alpha_ = host->alpha();
  // A label that no longer sizes itself to its text fills the entry.
  lw->SetSize(widget()->width(), widget()->height());
  UpdateStateLook();
}

void CActionItemContainer::SetValue(std::vector<uint8_t> value) {
  bool present = !value.empty();
  CControlContainer::SetValue(std::move(value));
  if (!present) return;
  if (auto text = FormatValue(this->value(), valueType(), DisplayFlag::Signed)) text_ = std::move(*text);
  CWidget* w = widget();
  CWidget* lw = label_->widget();
  CWidget* host = host_.get();
  CWidget* i = item_icon_.get();
  bool host_fits = host && (host->AutoSize() || host->AutoWidth());
  lw->SetWidth(label_width_);
  label_->SetText(text_);
  if (host_fits && i) {
    if (layout_ != ItemLayout::TextOnly && HasItemIcons()) {
      w->SetWidth(lw->width() + i->width() + kIconRowExtra);
      host->SetWidth(lw->width());
      if (layout_ == ItemLayout::IconBefore) {
        i->SetLeft(kIconEdge);
        host->SetLeft(i->width() + kIconGap);
      } else {
        host->SetLeft(kIconEdge);
        i->SetLeft(host->width() + kIconGap);
      }
      if (i->height() < w->height()) i->SetTop(client()->height() / 2 - i->height() / 2);
    } else {
      host->SetWidth(lw->width());
      w->SetWidth(lw->width());
    }
  }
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
  // The row of the look: the picture and colours it takes (the focus path takes the focused ones).
  Look row = on_path ? Look::Focused : look;
  CWidget* w = widget();
  CWidget* host = host_.get();
  CWidget* lw = label_->widget();
  if (!host) return;
  // The label host shows the look's picture, else the entry takes the look's background colour.
  uint32_t background = 0;
  if (look != Look::Normal && LookFile(row) == nullptr && SlotId(size_t(row)) == 0) {
    host->SetDrawImage(false);
    background = Background(row);
    if (on_path) background = (background & kAlphaMask) | uint32_t(kFocusPathAlpha) << kAlphaShift;
  } else if (!ShowLookImage(host, row)) {
    host->SetDrawImage(false);
    background = Background(Look::Normal);
  }
  if (background && background != w->background()) w->SetBackground(background);
  uint8_t alpha = on_path ? kFocusPathHostAlpha : host_alpha_;
  if (host->alpha() != alpha) host->SetAlpha(alpha);
  uint32_t text = TextColour(row);
  if (text && text != lw->foreground()) lw->SetForeground(text);
  uint32_t label_background = label_background_;
  if (row == Look::Focused || row == Look::HoverFocused) label_background = focused_label_background_;
  if (look != Look::Disabled && label_background && label_background != lw->background())
    lw->SetBackground(label_background);
  switch (look) {
    case Look::Disabled:
      ShowItemIcon(kDisabledIcon);
      break;
    case Look::HoverFocused:
    case Look::Hover:
      ShowItemIcon(kHoverIcon);
      break;
    case Look::Focused:
      ShowItemIcon(kFocusedIcon);
      break;
    case Look::Normal:
      ShowItemIcon(on_path ? kFocusedIcon : kNormalIcon);
      break;
  }
  // The action icon shows while the pointer is over the entry, lit while it is in the zone.
  CWidget* icon = icon_.get();
  if (!icon || !icon_id_ || !icon_in_zone_id_) return;
  bool shown = look == Look::Hover || look == Look::HoverFocused;
  icon->SetVisible(shown);
  if (CGuiContext* context = w->context(); shown && context) {
    icon->SetImage(context->images().ById(SlotGuid(kHoverIcon), in_zone_ ? icon_in_zone_id_ : icon_id_));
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
