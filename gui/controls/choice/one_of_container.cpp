#include "gui/controls/choice/one_of_container.h"

#include <algorithm>

#include "gui/controls/owner_events.h"
#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"
#include "gui/toolkit/layout/ordered_layout.h"
#include "gui/toolkit/render/effects.h"
#include "platform/byte_reader.h"

namespace gui {

namespace {
constexpr size_t kModeAt = 2, kLengthAt = 3, kLengthDigits = 2, kColourAt = 7, kTextAt = 13;
constexpr int32_t kLabelMargins = 6, kDropMargins = 3;
constexpr double kArrowHalfWidth = 5.0, kArrowHeight = 5.0;

uint32_t U32(std::span<const uint8_t> v) { return platform::ByteReader(v).U32(); }
bool Flag(std::span<const uint8_t> v) { return !v.empty() && v[0] != 0; }

// The nearest ancestor of `w` (or `w` itself) that has a container.
CWidget* ContainerAncestor(CWidget* w) {
  for (; w; w = w->parent())
    if (w->container()) return w;
  return nullptr;
}
}  // namespace

std::optional<StatusMarker> ReadStatusMarker(std::u16string_view text) {
  if (!IsStatusMarker(text)) return std::nullopt;
  StatusMarker marker;
  marker.look = text[kModeAt] == u'N' ? ValueLook::Choice : ValueLook::Status;
  marker.colour = text[kColourAt] == u'R' ? StatusMarker::kRed : StatusMarker::kWhite;
  size_t wanted =
      std::min<size_t>(MarkupHex(text.substr(kLengthAt, kLengthDigits)), StatusMarker::kMostCharacters);
  std::u16string_view rest = text.substr(kTextAt);
  marker.text = rest.substr(0, std::min(wanted, rest.size()));
  return marker;
}

COneOfContainer::COneOfContainer(CWidget* parent) : CControlContainer(parent) {
  // The list hangs below the box, outside its bounds.
  widget()->SetClipChildren(false);
  client()->SetClipChildren(false);
  SetBoxColours(FillColour(), kBoxBorder);
  label_ = new CTextLabel(client());
  label_->SetFontSize(int32_t(ControlServices().VerticalScale() * kTextSize));
  label_->SetAlignment(HorizontalAlign::Left, VerticalAlign::Centre);
  label_->SetWrap(Lines::Single, BreakAt::Characters);
  label_->SetInsets(kTextInset, 0);
  label_->SetOverflow(Overflow::Ellipsis);
  CWidget* lw = label_->widget();
  // The label fills the box's height, so that its text sits in the middle of the box.
  lw->SetAutoSize(false, false, false);
  lw->SetWidth(kLabelWidth);
  lw->SetForeground(kLabelForeground);

  auto* drop = new CPushButtonContainer(client());
  drop_ = drop;
  drop->SetOwnerValue(uint64_t(uintptr_t(this)));
  drop->SetOwner(&drop_owner_);
  drop->widget()->SetSize(kDefaultDropSize, kDefaultDropSize);
  UpdateDropButton();

  auto* list = new COptionListContainer(widget());
  list_ = list;
  list->SetOwnerValue(uint64_t(uintptr_t(this)));
  list->SetOwner(this);
  CWidget* w = list->widget();
  w->SendToBack();
  w->SetVisible(false);
  w->SetEnabled(false);
  w->SetAcceptsPointer(false);
  w->SetHeight(0);
  widget()->SetGlow(true, 0);
  widget()->SetBorder(true);
  widget()->SetFill(true);
}

void COneOfContainer::SetValueType(ValueType type) {
  CControlContainer::SetValueType(type);
  if (auto* list = list_.get()) list->SetValueType(type);
}

void COneOfContainer::SetValueKind(ValueKind kind) {
  CControlContainer::SetValueKind(kind);
  if (auto* list = list_.get()) list->SetValueKind(kind);
}

void COneOfContainer::SetConstraints(std::unique_ptr<Constraints> record) {
  // The list keeps its own copy: the two never share one record.
  if (auto* list = list_.get(); list && record) list->SetConstraints(std::make_unique<Constraints>(*record));
  CControlContainer::SetConstraints(std::move(record));
}

void COneOfContainer::ShowBox(bool on) {
  widget()->SetGlow(on, 0);
  widget()->SetBorder(on);
  widget()->RequestRender();
}

void COneOfContainer::SetValue(std::vector<uint8_t> value) {
  if (auto* list = list_.get()) list->SetValue(value);
  CControlContainer::SetValue(std::move(value));
  const Constraints* c = constraints();
  int16_t index = 0;
  if (valueType() == ValueType::OneOfText && this->value().size() >= sizeof(int16_t))
    index = int16_t(platform::ByteReader(this->value()).U16());
  if (!c || index < 0 || size_t(index) >= c->options.size()) return;
  const std::u16string& option = c->options[size_t(index)].text;
  std::u16string source = c->fixed_text ? *c->fixed_text : option;
  if (auto formatted = FormatValue(TextValue(source), ValueType::Text, DisplayFlag::Signed))
    text_ = std::move(*formatted);

  std::optional<StatusMarker> marker;
  if (valueType() == ValueType::OneOfText && c->options.size() == COptionListContainer::kMarkerOptions)
    marker = ReadStatusMarker(c->options.back().text);
  if (marker) {
    value_look_ = marker->look;
    if (marker->look == ValueLook::Status) {
      text_ = std::u16string(marker->text);
      for (Look look : {Look::Normal, Look::Focused, Look::Hover}) SetTextColour(look, marker->colour);
    } else {
      SetTextColour(Look::Normal, saved_text_[0]);
      SetTextColour(Look::Focused, saved_text_[1]);
      SetTextColour(Look::Disabled, saved_text_[2]);
      SetTextColour(Look::Hover, saved_text_[3]);
    }
    ShowBox(marker->look == ValueLook::Choice);
    UpdateDropButton();
  } else if (auto markup = ReadOptionMarkup(option); markup && markup->count != 0) {
    text_ = std::u16string(markup->text);
    for (Look look : {Look::Normal, Look::Focused, Look::Hover, Look::HoverFocused})
      SetTextColour(look, markup->text_colour);
    std::array<uint32_t, kLooks> fills;
    for (size_t i = 0; i < kLooks; i++) fills[i] = StateFill(Look(i));
    for (Look look : {Look::Normal, Look::Focused, Look::HoverFocused})
      fills[size_t(look)] = markup->background;
    std::vector<uint8_t> bytes(sizeof(uint32_t));
    for (size_t i = 0; i < kLooks; i++) {
      for (size_t b = 0; b < sizeof(uint32_t); b++) bytes[b] = uint8_t(fills[i] >> (8 * b));
      AttributeEntry entry{uint32_t(attribute::kFirstFillColour + i), bytes};
      CControlContainer::ApplyAttributes({&entry, 1});
    }
  }
  if (!text_.empty()) label_->SetText(text_);
  UpdateStateLook();
  widget()->RequestRender();
}

void COneOfContainer::ApplyAttributes(std::span<const AttributeEntry> attributes) {
  CControlContainer::ApplyAttributes(attributes);
  drop_normal_.reset(), drop_focused_.reset(), drop_hover_.reset();
  COptionListContainer* list = list_.get();
  CPushButtonContainer* drop = drop_.get();
  VerticalAlign vertical = label_->vertical();  // kept unless named again
  std::vector<AttributeEntry> for_list;
  for (const AttributeEntry& a : attributes) {
    switch (a.id) {
      case attribute::kFontGuid:
      case attribute::kFontSize:
      case attribute::kDisabledText:
        for_list.push_back(a);
        break;
      case attribute::kOneOfVerticalAlign:
        vertical = VerticalAlign(a.value.empty() ? 0 : a.value[0]);
        break;
      case attribute::kLabelLeft:
        label_->widget()->SetLeft(int32_t(U32(a.value)));
        break;
      case attribute::kLabelRightInset:
        label_right_keep_ = int32_t(U32(a.value));
        break;
      case attribute::kEnabled:
        if (Flag(a.value) && list) list->widget()->SetEnabled(true);
        if (Flag(a.value) && drop) drop->widget()->SetEnabled(true);
        break;
      case attribute::kNormalFile:
        if (const efi::Guid* file = LookFile(Look::Normal)) drop_normal_ = *file;
        if (drop) drop->ApplyAttributes({&a, 1});
        break;
      case attribute::kFocusedFile:
        if (const efi::Guid* file = LookFile(Look::Focused)) drop_focused_ = *file;
        if (drop && a.value.size() >= sizeof(efi::Guid)) drop->SetFocusImage(a.value, 0);
        break;
      case attribute::kHoverFile:
        if (const efi::Guid* file = LookFile(Look::Hover)) drop_hover_ = *file;
        if (drop && a.value.size() >= sizeof(efi::Guid)) drop->SetHoverImage(a.value, 0);
        break;
      case attribute::kPlaceAbove:
        place_above_ = Flag(a.value) ? PlaceAbove::Yes : PlaceAbove::No;
        break;
      case attribute::kDropHeight:
        drop_height_ = int32_t(U32(a.value));
        break;
      case attribute::kDropWidth:
        drop_width_ = int32_t(U32(a.value));
        break;
      default:
        if (a.id >= attribute::kListNormalText && a.id <= attribute::kLastItemColour) for_list.push_back(a);
        break;
    }
  }
  if (list && !for_list.empty()) list->ApplyAttributes(for_list);
  // Those pictures belong to the drop button, not to the whole box.
  if (drop_normal_ || drop_focused_ || drop_hover_) widget()->SetDrawImage(false);
  label_->SetAlignment(HorizontalAlign::Left, vertical);
  ApplyFont(label_);
  if (Background(Look::Normal)) label_->widget()->SetBackground(Background(Look::Normal));
  CWidget* w = widget();
  FitLabel();
  PlaceDropButton();
  if (list) {
    CWidget* lw = list->widget();
    lw->SetPosition(0, ListTop());
    lw->SetWidth(w->width());
    const Constraints* c = constraints();
    lw->SetHeight(c ? std::min<int32_t>(list->count(), COptionListContainer::kMostRows) *
                          label_->widget()->height()
                    : 0);
  }
  UpdateStateLook();
  saved_text_ = {TextColour(Look::Normal), TextColour(Look::Focused), TextColour(Look::Disabled),
                 TextColour(Look::Hover)};
}

double COneOfContainer::ArrowCentre() const {
  return client()->left() + widget()->width() - kDropMargins * HorizontalMargin() - drop_width_ / 2.0;
}

void COneOfContainer::PlaceDropButton() {
  CPushButtonContainer* drop = drop_.get();
  if (!drop) return;
  CWidget* w = widget();
  CWidget* dw = drop->widget();
  dw->SetSize(drop_width_, drop_height_);
  // At the box's right end, in the client's coordinates, centred in the box's height.
  dw->SetPosition(w->width() - kDropMargins * HorizontalMargin() - drop_width_,
                  (w->height() - drop_height_) / 2 - VerticalMargin());
}

void COneOfContainer::UpdateDropButton() {
  CPushButtonContainer* drop = drop_.get();
  if (!drop) return;
  bool status = value_look_ == ValueLook::Status;
  drop->SetState(status || state() == ControlState::Hidden ? ControlState::Hidden : state());
  // The button is reached by the pointer only: the keys stay with the box.
  drop->widget()->SetFocusCandidate(false);
}

bool COneOfContainer::PointerOver(const CWidget* w) const {
  CGuiContext* context = widget()->context();
  if (!context || !w) return false;
  int32_t x = context->application().PointerX(), y = context->application().PointerY();
  return x >= w->AbsoluteX() && x < w->AbsoluteX() + w->width() && y >= w->AbsoluteY() &&
         y < w->AbsoluteY() + w->height();
}

void COneOfContainer::FitLabel() {
  CWidget* lw = label_->widget();
  if (lw->AutoWidth()) return;
  int32_t width = widget()->width() - kLabelMargins * HorizontalMargin() - drop_width_;
  // A label moved right must not reach the arrow: its right edge stays left of the arrow's square,
  // wherever it starts (the label sits in the client, one margin in).
  int32_t before_arrow = int32_t(ArrowCentre() - kArrowHalfWidth) - HorizontalMargin() - lw->left();
  lw->SetWidth(std::max(0, std::min(width, before_arrow) - label_right_keep_));
}

int32_t COneOfContainer::ListTop() const {
  return int32_t(widget()->height() + ControlServices().VerticalScale() * kListGap);
}

void COneOfContainer::SetState(ControlState state) {
  CControlContainer::SetState(state);
  COptionListContainer* list = list_.get();
  bool hidden = state == ControlState::Hidden;
  label_->widget()->SetVisible(!hidden);
  if (list) {
    if (hidden) list->widget()->SetVisible(false), list->widget()->SendToBack();
    list->widget()->SetEnabled(!hidden);
  }
  UpdateDropButton();
  if (hidden) return;
  UpdateStateLook();
  ShowBox(value_look_ == ValueLook::Choice);
}

void COneOfContainer::UpdateStateLook() {
  Look look = Look::Normal;
  if (state() == ControlState::Disabled && TextColour(Look::Disabled))
    look = Look::Disabled;
  else if (hovered() && TextColour(Look::Hover))
    look = focused() ? Look::HoverFocused : Look::Hover;
  else if (focused() && TextColour(Look::Focused))
    look = Look::Focused;
  uint32_t text = TextColour(look);
  if (look == Look::HoverFocused && !text) text = TextColour(Look::Hover);
  CWidget* lw = label_->widget();
  if (text && text != lw->foreground()) lw->SetForeground(text);
  uint32_t border = StateBorder(look), fill = StateFill(look);
  if ((border && border != BorderColour()) || (fill && fill != FillColour()))
    SetBoxColours(fill ? fill : FillColour(), border ? border : BorderColour());
}

void COneOfContainer::OpenList() {
  COptionListContainer* list = list_.get();
  if (!list || Inert()) return;
  CRefPtr<CContainer> keep(this);
  CWidget* w = widget();
  CWidget* lw = list->widget();
  lw->SetPosition(0, ListTop());
  lw->SetVisible(true);
  lw->BringToFront();
  // The highlight starts on the current choice.
  list->HighlightSelected();
  lw->SetEnabled(true);
  lw->SetAcceptsPointer(true);
  // Rows after this one would paint over the list: the row and the list come to the front.
  if (CWidget* row = ContainerAncestor(w->parent())) row->BringToFront();
  if (CWidget* row = ContainerAncestor(lw->parent())) row->BringToFront();
  if (place_above_ == PlaceAbove::Yes) {
    CWidget* reference = w->parent();
    int found = 0;
    for (CWidget* p = w->parent(); p; p = p->parent()) {
      reference = p;
      if (p->container() && ++found == 2) break;
    }
    double gap = ControlServices().VerticalScale() * kListGap;
    if (reference &&
        w->AbsoluteY() + w->height() + gap + lw->height() > reference->AbsoluteY() + reference->height())
      lw->SetTop(int32_t(-lw->height() - gap));
  }
  list_state_ = ListState::Open;
  ControlServices().SetTimedRefresh(false);
}

// A box that goes with its list open (its page rebuilt under it) gives the timed refresh back.
COneOfContainer::~COneOfContainer() {
  if (open()) ControlServices().SetTimedRefresh(true);
}

void COneOfContainer::CloseList() {
  list_state_ = ListState::Closed;
  if (COptionListContainer* list = list_.get()) {
    CWidget* lw = list->widget();
    lw->SetVisible(false);
    lw->SendToBack();
    lw->SetEnabled(false);
    lw->SetAcceptsPointer(false);
  }
  CRefPtr<CWidget> self(widget());
  if (CWidget* parent = self->parent()) {
    if (CLayout* layout = parent->layout()) layout->RestoreOrder(*parent);
    parent->Relayout();
    if (CWidget* row = ContainerAncestor(parent)) {
      row->container()->OnMessage(kRestoreOrderMessage);
      row->container()->OnMessage(kRepaintMessage);
    }
  }
  ControlServices().SetTimedRefresh(true);
}

const efi::Guid* COneOfContainer::DropPicture() const {
  if (hovered() && drop_hover_) return &*drop_hover_;
  if (focused() && drop_focused_) return &*drop_focused_;
  return drop_normal_ ? &*drop_normal_ : nullptr;
}

void COneOfContainer::Draw(cairo_t* canvas) {
  CControlContainer::Draw(canvas);
  if (value_look_ == ValueLook::Status) return;
  CWidget* w = widget();
  double cx = ArrowCentre();
  double cy = w->height() / 2.0;
  // A drop button with a picture for this look shows it; otherwise the arrow under the button shows.
  if (DropPicture()) return;
  // The drop arrow, centred in the button's square at the right end of the box.
  SetSourceArgb(canvas, kArrowColour);
  bool up = open() && list_.get() && list_.get()->widget()->top() < 0;
  double tip = up ? -kArrowHeight / 2 : kArrowHeight / 2;
  cairo_move_to(canvas, cx - kArrowHalfWidth, cy - tip);
  cairo_line_to(canvas, cx + kArrowHalfWidth, cy - tip);
  cairo_line_to(canvas, cx, cy + tip);
  cairo_close_path(canvas);
  cairo_fill(canvas);
}

void COneOfContainer::OnClick(const PointerArgs& at) {
  if (Inert()) return;
  UpdateStateLook();
  if (open())
    CloseList();
  else
    OpenList();
}

void COneOfContainer::OnReleaseElsewhere(const PointerArgs& at) {
  COptionListContainer* list = list_.get();
  if (Inert() || !open() || !list) return;
  // The list's rows choose and the drop button toggles: each closes the list its own way.
  CPushButtonContainer* drop = drop_.get();
  if (PointerOver(list->widget()) || (drop && PointerOver(drop->widget()))) return;
  CloseList();
}

bool COneOfContainer::OnKey(ActionCode action) {
  COptionListContainer* list = list_.get();
  if (!list) return CControlContainer::OnKey(action);
  CRefPtr<CContainer> keep(this);
  if (!open()) {
    if (action == action::kEnter) {
      OpenList();
      return true;
    }
    if (action == action::kPlus || action == action::kMinus) return list->OnKey(action);
    return CControlContainer::OnKey(action);
  }
  if (action == action::kLeft || action == action::kRight) {
    CloseList();
    return true;
  }
  return list->OnKey(action);
}

void COneOfContainer::OnControlEvent(uint64_t owner_value, uint32_t code, const void* data) {
  CRefPtr<CContainer> keep(this);
  if (code == owner_event::kChosen) {
    if (open()) CloseList();
    if (owner()) owner()->OnControlEvent(OwnerValue(), code, data);
  } else if (code == owner_event::kDismissed && open()) {
    CloseList();
  }
}

void COneOfContainer::DropButtonOwner::OnControlEvent(uint64_t, uint32_t code, const void*) {
  if (code != owner_event::kChosen) return;
  CRefPtr<CContainer> keep(&box);
  if (box.open()) return box.CloseList();
  if (CGuiContext* context = box.widget()->context()) context->focus().SetFocus(box.widget());
  box.OpenList();
}

void COneOfContainer::OnFocusIn() {
  CControlContainer::OnFocusIn();
  UpdateStateLook();
}

void COneOfContainer::OnFocusOut() {
  CControlContainer::OnFocusOut();
  if (open()) CloseList();
  UpdateStateLook();
}

void COneOfContainer::OnEnter(const PointerArgs& at) {
  if (Inert()) return;
  CControlContainer::OnEnter(at);
  UpdateStateLook();
}

void COneOfContainer::OnLeave(const PointerArgs& at) {
  if (Inert()) return;
  CControlContainer::OnLeave(at);
  UpdateStateLook();
}

void COneOfContainer::OnWidthChanged() {
  CControlContainer::OnWidthChanged();
  FitLabel();
  PlaceDropButton();
  widget()->RequestRender();
}

void COneOfContainer::OnHeightChanged() {
  CControlContainer::OnHeightChanged();
  if (!label_->widget()->AutoHeight()) label_->widget()->SetHeight(client()->height());
  PlaceDropButton();
}

}  // namespace gui
