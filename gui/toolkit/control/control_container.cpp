#include "gui/toolkit/control/control_container.h"

#include <cstring>

#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"
#include "gui/toolkit/text/label_box.h"
#include "gui/toolkit/text/text_label.h"
#include "platform/byte_reader.h"

namespace gui {

namespace {
constexpr uint32_t kControlInset = 3;
// A tooltip box stands this far below the pointer, clear of the cursor picture.
constexpr int32_t kTooltipBelow = 32;
// Image slots that attributes 367 to 371 and 372 to 376 name: the looks normal, focused, hover and
// hover-focused (the disabled look has no attribute).
constexpr size_t kAttributeSlots[4] = {0, 1, 3, 4};
constexpr uint32_t kIconGuids = 377, kIconIds = 382;

struct KeyMessage {
  ActionCode action;
  uint32_t message;
};
constexpr KeyMessage kKeyMessages[] = {
    {action::kLeft, 0x9006}, {action::kRight, 0x9007},  {action::kUp, 0x9008},
    {action::kDown, 0x9009}, {action::kPageUp, 0x9010}, {action::kPageDown, 0x9011},
    {action::kTab, 0x900D},  {action::kHome, 0x9012},   {action::kEnd, 0x9013},
};
constexpr uint32_t kOpenPageMessage = 0x900C;

// A GUID attribute holds the 16 bytes of the GUID; any other length names none.
std::optional<efi::Guid> GuidOf(std::span<const uint8_t> v) {
  if (v.size() != sizeof(efi::Guid)) return std::nullopt;
  efi::Guid guid;
  std::memcpy(&guid, v.data(), sizeof(guid));
  return guid;
}

uint32_t U32(std::span<const uint8_t> v) { return platform::ByteReader(v).U32(); }
uint16_t U16(std::span<const uint8_t> v) { return platform::ByteReader(v).U16(); }
bool Flag(std::span<const uint8_t> v) { return !v.empty() && v[0] != 0; }
}  // namespace

CControlContainer::CControlContainer(CWidget* parent) : CStyledContainer(parent) {
  SetMargins(0, 0);
  SetCornerRadius(0);
  SetInset(kControlInset);
  SetBoxColours(0, 0);
  CWidget* w = widget();
  w->SetAcceptsPointer(true);
  w->SetGlow(false, 0);
  w->SetBorder(false);
  w->SetFill(false);
}

void CControlContainer::Enable(bool enabled) { widget()->SetEnabled(enabled); }

void CControlContainer::SetState(ControlState state) {
  state_ = state;
  widget()->SetVisible(state != ControlState::Hidden);
  widget()->SetFocusCandidate(state == ControlState::Normal);
}

void CControlContainer::RegisterFocus() {
  CGuiContext* context = widget()->context();
  if (!context || !widget()->enabled()) return;
  context->focus().Add(widget(), state_ == ControlState::Normal ? FocusState::Enabled : FocusState::Disabled);
}

bool CControlContainer::MayReport() const {
  return owner_ && owner_value_ != kNoOwner && owner_value_ != kNoOwnerToo && widget() && widget()->enabled();
}

void CControlContainer::Report(uint32_t code, const void* data) {
  if (MayReport()) owner_->OnControlEvent(owner_value_, code, data);
}

void CControlContainer::ReportToOwner(uint32_t code, const void* data) {
  if (owner_) owner_->OnControlEvent(owner_value_, code, data);
}

void CControlContainer::ShowSlot(size_t slot) {
  CGuiContext* context = widget()->context();
  if (!context || slots_[slot].id == 0) return;
  widget()->SetImage(context->images().ById(slots_[slot].guid, slots_[slot].id));
  widget()->SetDrawImage(true);
}

bool CControlContainer::ShowLookImage(CWidget* target, Look look) {
  CGuiContext* context = widget()->context();
  if (!context || !target) return false;
  if (const efi::Guid* file = LookFile(look)) {
    target->SetImage(context->images().ById(*file, 0));
    target->SetDrawImage(true);
    return true;
  }
  const ImageSlot& slot = slots_[size_t(look)];
  if (slot.id == 0) return false;
  target->SetImage(context->images().ById(slot.guid, slot.id));
  target->SetDrawImage(true);
  return true;
}

void CControlContainer::ShowFile(Look look) {
  CGuiContext* context = widget()->context();
  const efi::Guid* file = LookFile(look);
  if (!context || !file) return;
  widget()->SetImage(context->images().ById(*file, 0));
  widget()->SetDrawImage(true);
}

void CControlContainer::SetLookFile(Look look, std::span<const uint8_t> bytes) {
  look_files_[size_t(look)] = GuidOf(bytes);
  ShowFile(look);
}

void CControlContainer::SetLookImage(Look look, std::span<const uint8_t> guid, uint16_t id) {
  if (id == 0) {
    look_files_[size_t(look)] = GuidOf(guid);
    return;
  }
  ImageSlot& slot = slots_[size_t(look)];
  if (std::optional<efi::Guid> g = GuidOf(guid)) slot.guid = *g;
  slot.id = id;
}

void CControlContainer::SetFontGuid(std::span<const uint8_t> bytes) { font_guid_ = GuidOf(bytes); }

void CControlContainer::ApplyFont(CTextLabel* label) const {
  if (!label) return;
  if (font_guid_) label->SetFont(*font_guid_);
  if (font_size_ != 0) label->SetFontSize(int32_t(font_size_));
}

void CControlContainer::ReleaseAttributeBuffers() {
  text_buffer_.clear();
  text_buffer_.shrink_to_fit();
  for (Look look : {Look::Normal, Look::Hover, Look::HoverFocused, Look::Focused})
    look_files_[size_t(look)].reset();
  font_guid_.reset();
}

void CControlContainer::ApplyAttributes(std::span<const AttributeEntry> attributes) {
  ReleaseAttributeBuffers();
  CWidget* w = widget();
  for (const AttributeEntry& a : attributes) {
    uint32_t id = a.id;
    switch (id) {
      case attribute::kLeft:
        w->SetLeft(int32_t(U32(a.value)));
        break;
      case attribute::kTop:
        w->SetTop(int32_t(U32(a.value)));
        break;
      case attribute::kWidth:
        w->SetWidth(int32_t(U32(a.value)));
        break;
      case attribute::kHeight:
        w->SetHeight(int32_t(U32(a.value)));
        break;
      case attribute::kTextColour:
        text_colours_[0] = U32(a.value);
        w->SetForeground(text_colours_[0]);
        break;
      case attribute::kBackground:
        backgrounds_[0] = U32(a.value);
        w->SetBackground(backgrounds_[0]);
        break;
      case attribute::kTextBuffer:
        text_buffer_.assign(a.value.begin(), a.value.end());
        break;
      case attribute::kFontGuid:
        SetFontGuid(a.value);
        break;
      case attribute::kFontSize:
        font_size_ = U32(a.value);
        break;
      case attribute::kNormalFile:
        SetLookFile(Look::Normal, a.value);
        break;
      case attribute::kFocusedFile:
        SetLookFile(Look::Focused, a.value);
        break;
      case attribute::kHoverFile:
        SetLookFile(Look::Hover, a.value);
        break;
      case attribute::kHoverFocusedFile:
        SetLookFile(Look::HoverFocused, a.value);
        break;
      case attribute::kTextAlignment:  // one byte
        text_alignment_ = a.value.empty() ? 0 : a.value[0];
        break;
      case attribute::kFocusedText:
        text_colours_[1] = U32(a.value);
        break;
      case attribute::kDisabledText:
        text_colours_[2] = U32(a.value);
        break;
      case attribute::kHoverText:
        text_colours_[3] = U32(a.value);
        break;
      case attribute::kHoverFocusedText:
        text_colours_[4] = U32(a.value);
        break;
      case attribute::kHorizontalMargin:
        SetMargins(int32_t(U32(a.value)), VerticalMargin());
        break;
      case attribute::kVerticalMargin:
        SetMargins(HorizontalMargin(), int32_t(U32(a.value)));
        break;
      case attribute::kAlpha:
        w->SetAlpha(a.value.empty() ? 0 : a.value[0]);
        break;
      case attribute::kAutoHeight:
        w->SetAutoSize(w->AutoSize(), w->AutoWidth(), Flag(a.value));
        break;
      case attribute::kAutoWidth:
        w->SetAutoSize(w->AutoSize(), Flag(a.value), w->AutoHeight());
        break;
      case attribute::kAutoSize:
        w->SetAutoSize(Flag(a.value), w->AutoWidth(), w->AutoHeight());
        break;
      case attribute::kEnabled:
        w->SetEnabled(Flag(a.value));
        break;
      case attribute::kFocusedBackground:
        backgrounds_[1] = U32(a.value);
        break;
      case attribute::kHoverBackground:
        backgrounds_[3] = U32(a.value);
        break;
      case attribute::kHoverFocusedBackground:
        backgrounds_[4] = U32(a.value);
        break;
      case attribute::kDisabledBackground:
        backgrounds_[2] = U32(a.value);
        break;
      case attribute::kTrackFocusPath:
        w->SetTrackFocusPath(Flag(a.value));
        break;
      case attribute::kFill:
        w->SetFill(Flag(a.value));
        break;
      case attribute::kBorder:
        w->SetBorder(Flag(a.value));
        break;
      case attribute::kShadow:
        w->SetGlow(Flag(a.value), 0);
        break;
      case attribute::kKeyRedirect:
        w->SetKeyRedirect(Flag(a.value));
        break;
      case attribute::kFocusPathText:
        focus_path_text_ = U32(a.value);
        break;
      default:
        if (id >= attribute::kFirstLayoutParameter && id <= attribute::kLastLayoutParameter) {
          layout_[id - attribute::kFirstLayoutParameter] = int32_t(U32(a.value));
        } else if (id >= attribute::kFirstImageGuid && id < attribute::kFirstImageId && id != 369) {
          size_t slot = kAttributeSlots[id - attribute::kFirstImageGuid - (id > 369 ? 1 : 0)];
          if (a.value.size() == sizeof(efi::Guid))
            std::memcpy(&slots_[slot].guid, a.value.data(), sizeof(efi::Guid));
          ShowSlot(slot);
        } else if (id >= attribute::kFirstImageId && id < attribute::kFirstImageId + 5 && id != 374) {
          size_t slot = kAttributeSlots[id - attribute::kFirstImageId - (id > 374 ? 1 : 0)];
          slots_[slot].id = U16(a.value);
          ShowSlot(slot);
        } else if (id >= kIconGuids && id < kIconGuids + kLooks) {
          if (a.value.size() == sizeof(efi::Guid))
            std::memcpy(&slots_[kLooks + id - kIconGuids].guid, a.value.data(), sizeof(efi::Guid));
        } else if (id >= kIconIds && id < kIconIds + kLooks) {
          slots_[kLooks + id - kIconIds].id = U16(a.value);
        } else if (id >= attribute::kFirstBorderColour && id < attribute::kFirstBorderColour + kLooks) {
          border_colours_[id - attribute::kFirstBorderColour] = U32(a.value);
        } else if (id >= attribute::kFirstFillColour && id < attribute::kFirstFillColour + kLooks) {
          fill_colours_[id - attribute::kFirstFillColour] = U32(a.value);
        }
        break;
    }
  }
}

Look CControlContainer::CurrentLook() const {
  if (state_ == ControlState::Disabled) return Look::Disabled;
  if (hovered_ && focused_) return Look::HoverFocused;
  if (hovered_) return Look::Hover;
  if (focused_) return Look::Focused;
  return Look::Normal;
}

void CControlContainer::UpdateStateLook() {
  size_t look = size_t(CurrentLook());
  uint32_t border = border_colours_[look], fill = fill_colours_[look];
  // A colour of 0 keeps the previous look's; an unchanged colour causes no repaint.
  uint32_t new_border = border && border != BorderColour() ? border : BorderColour();
  uint32_t new_fill = fill && fill != FillColour() ? fill : FillColour();
  if (new_border != BorderColour() || new_fill != FillColour()) SetBoxColours(new_fill, new_border);
}

void CControlContainer::SetCursorImage(uint16_t id) {
  CGuiContext* context = widget()->context();
  if (!context || !MayReport()) return;
  if (CWidget* cursor = context->compositor().cursor())
    cursor->SetImage(context->images().ById(kImagePackageGuid, id));
}

void CControlContainer::OnEnter(const PointerArgs& at) {
  if (hovered_) return;
  hovered_ = true;
  CRefPtr<CWidget> self(widget());
  self->MessageToContainerAncestor(message::kPointerOver);
  SetCursorImage(kHandCursor);
  CTextLabel* label = TextLabel();
  CGuiContext* gui = self->context();
  if (gui && label && label->overflow() == Overflow::Ellipsis && label->IsCut()) {
    ShowTooltipText(*gui, StripColourEscapes(label->text()).plain, gui->application().PointerX(),
                    gui->application().PointerY(), kTooltipBelow);
    whole_text_shown_ = true;
  }
}

void CControlContainer::OnLeave(const PointerArgs& at) {
  hovered_ = false;
  CRefPtr<CWidget> self(widget());
  self->MessageToContainerAncestor(message::kPointerOut);
  SetCursorImage(kArrowCursor);
  if (whole_text_shown_ && self->context()) HideTooltipText(*self->context());
  whole_text_shown_ = false;
}

bool CControlContainer::OnKey(ActionCode action) {
  for (const KeyMessage& k : kKeyMessages) {
    if (k.action != action) continue;
    CRefPtr<CWidget> self(widget());
    self->MessageToContainerAncestor(k.message);
    return true;
  }
  return false;
}

void CControlContainer::OnFocusIn() {
  focused_ = true;
  CRefPtr<CWidget> self(widget());
  if (CGuiContext* context = self->context()) context->SetFocusRelay(self.get());
  self->MessageToContainerAncestor(message::kFocusIn);
}

void CControlContainer::OnFocusOut() {
  focused_ = false;
  CRefPtr<CWidget> self(widget());
  self->MessageToContainerAncestor(message::kFocusOut);
}

void CControlContainer::OnMessage(uint32_t code) {
  if (code != kOpenPageMessage && code != message::kFocusIn && code != message::kFocusOut) return;
  if (CWidget* w = widget()) w->MessageToContainerAncestor(code);
}

void CControlContainer::OnFocusPathChanged() { on_focus_path_ = widget() && widget()->OnFocusPath(); }

CWidget* CControlContainer::FocusNavigate(Navigate code) {
  CGuiContext* context = widget()->context();
  return context ? context->focus().Find(code) : nullptr;
}

void CControlContainer::AnimateScrollToChild(CWidget* content, CWidget* child, CWidget* view, int32_t offset,
                                             ScrollAxis axis, ScrollAlign align) {
  CGuiContext* context = widget()->context();
  if (!content || !child || !view || !context) return;
  scroll_target_ = content;
  scroll_start_x_ = scroll_end_x_ = content->left();
  scroll_start_y_ = scroll_end_y_ = content->top();
  bool vertical = axis == ScrollAxis::Vertical;
  if (align == ScrollAlign::Start) {
    if (vertical)
      scroll_end_y_ = content->top() + offset - child->AbsoluteY() + view->AbsoluteY();
    else
      scroll_end_x_ = content->left() + offset - child->AbsoluteX() + view->AbsoluteX();
  } else if (align == ScrollAlign::End) {
    if (vertical)
      scroll_end_y_ =
          content->top() - offset - child->AbsoluteY() - child->height() + view->height() + view->AbsoluteY();
    else
      scroll_end_x_ =
          content->left() - offset - child->AbsoluteX() - child->width() + view->width() + view->AbsoluteX();
  }
  if (!scroll_) {
    scroll_ = std::make_unique<CAnimation>(context->animations(), *this, 0, kScrollMs);
    scroll_->SetEasing(Easing::EaseInCubic);
  }
  scroll_->Start();
}

void CControlContainer::ScrollToChild(CWidget* content, CWidget* child, CWidget* view, int32_t offset,
                                      ScrollAlign align) {
  if (!content || !child || !view) return;
  int32_t end = content->top();
  if (align == ScrollAlign::Start) end = content->top() + offset - child->AbsoluteY() + view->AbsoluteY();
  if (align == ScrollAlign::End)
    end = content->top() - offset - child->AbsoluteY() - child->height() + view->height() + view->AbsoluteY();
  content->SetTop(end);
}

void CControlContainer::JumpScroll(CWidget* content, int32_t top) {
  if (!content) return;
  scroll_target_ = content;
  scroll_start_x_ = scroll_end_x_ = content->left();
  scroll_start_y_ = content->top();
  scroll_end_y_ = top;
  content->SetTop(top);
}

void CControlContainer::OnAnimationStep(uint32_t id, double eased) {
  CRefPtr<CWidget> target = scroll_target_.Lock();
  if (!target) return;
  target->SetLeft(int32_t((scroll_end_x_ - scroll_start_x_) * eased + scroll_start_x_));
  target->SetTop(int32_t((scroll_end_y_ - scroll_start_y_) * eased + scroll_start_y_));
}

void CControlContainer::FocusOn(CWidget* target) {
  CGuiContext* context = widget()->context();
  if (context && target) context->focus().SetFocus(target);
}

}  // namespace gui
