#include "gui/controls/entry/edit_box_container.h"

#include <algorithm>

#include "gui/controls/keyboard/soft_keyboard_bridge.h"
#include "gui/controls/owner_events.h"
#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"
#include "platform/byte_reader.h"

namespace gui {

uint64_t EditKeySourceFlags = 0;

namespace {
using Wide = __int128;
constexpr char16_t kBlank = u' ';

uint32_t U32(std::span<const uint8_t> v) { return platform::ByteReader(v).U32(); }

bool IsSignedType(ValueType type) {
  return type == ValueType::S8 || type == ValueType::S16 || type == ValueType::S32 || type == ValueType::S64;
}

std::vector<uint8_t> Le64(uint64_t v) {
  std::vector<uint8_t> bytes(sizeof(v));
  for (size_t i = 0; i < sizeof(v); i++) bytes[i] = uint8_t(v >> (8 * i));
  return bytes;
}

// Sets a flag bit of the key-source word for as long as it lives.
class KeySourceScope {
 public:
  explicit KeySourceScope(uint64_t bit) : bit_(bit) { EditKeySourceFlags |= bit_; }
  ~KeySourceScope() { EditKeySourceFlags &= ~bit_; }

 private:
  uint64_t bit_;
};
}  // namespace

CEditBoxContainer::CEditBoxContainer(CWidget* parent) : CControlContainer(parent) {
  label_ = new CTextLabel(client());
  label_->SetFontSize(int32_t(ControlServices().VerticalScale() * kTextSize));
  label_->SetAlignment(HorizontalAlign::Left, VerticalAlign::Top);
  label_->SetWrap(Lines::Single, BreakAt::Characters);
  label_->SetInsets(kTextInset, 0);
  SetBoxColours(kEditFill, StateBorder(Look::Normal));
  CWidget* w = widget();
  w->SetGlow(true, 0);
  w->SetBorder(true);
  w->SetFill(true);
}

CEditBoxContainer::~CEditBoxContainer() {
  Wipe(committed_);
  if (buffer_) Wipe(*buffer_);
}

void CEditBoxContainer::Wipe(std::u16string& text) {
  // A password's characters do not stay behind in released memory.
  volatile char16_t* p = text.data();
  for (size_t i = 0; i < text.size(); i++) p[i] = 0;
  text.clear();
}

bool CEditBoxContainer::IsNumber() const { return IsInteger(valueType()); }

std::optional<std::u16string> CEditBoxContainer::EditText() const { return buffer_; }

std::u16string CEditBoxContainer::Format(uint64_t value) const {
  std::vector<uint8_t> bytes = Le64(value);
  std::optional<std::u16string> text;
  if (display_ == DisplayFlag::Hexadecimal)
    text = FormatValue(bytes, ValueType::U64, DisplayFlag::Hexadecimal);
  else if (IsSignedType(valueType()))
    text = FormatValue(bytes, ValueType::S64, DisplayFlag::Signed);
  else
    text = FormatValue(bytes, ValueType::U64, DisplayFlag::Unsigned);
  return text.value_or(u"");
}

void CEditBoxContainer::ComputeLengths() {
  const Constraints* c = constraints();
  if (!c) return;
  if (IsNumber()) {
    display_ = c->display;
    // The longest entry is the longer of the two limits' texts (a range of 0 alone still takes its one
    // digit); a negative minimum sets no shortest entry, since a minus sign cannot be typed.
    auto digits = [&](uint64_t limit) { return CountValueDigits(Le64(limit), display_, valueType()); };
    int16_t low = digits(uint64_t(c->min)), high = digits(c->max);
    bool negative = IsSignedType(valueType()) && c->min < 0;
    min_length_ = negative ? 0 : uint16_t(low);
    max_length_ = uint16_t(std::max({low, high, int16_t(1)}));
  } else if (IsString() || IsPassword()) {
    min_length_ = c->min_length, max_length_ = c->max_length;
  } else {
    min_length_ = max_length_ = 0;
  }
}

void CEditBoxContainer::SetValueType(ValueType type) {
  CControlContainer::SetValueType(type);
  ComputeLengths();
}

void CEditBoxContainer::SetConstraints(std::unique_ptr<Constraints> record) {
  CControlContainer::SetConstraints(std::move(record));
  ComputeLengths();
}

void CEditBoxContainer::ShowBuffer() {
  if (!buffer_) return;
  if (IsPassword())
    label_->SetText(std::u16string(buffer_->size(), mask_));
  else
    label_->SetText(*buffer_);
}

void CEditBoxContainer::ReplaceBuffer(const std::u16string& text) {
  if (buffer_)
    Wipe(*buffer_);
  else
    buffer_.emplace();
  // A password's buffer has all its room from the start: typing never moves it and leaves a copy behind.
  if (IsPassword()) buffer_->reserve(max_length_);
  buffer_->assign(text, 0, max_length_);
}

void CEditBoxContainer::RestoreCommitted() {
  if (!buffer_) return;
  // A committed text longer than the box is cut to what the box holds.
  ReplaceBuffer(committed_);
}

void CEditBoxContainer::SetValue(std::vector<uint8_t> value) {
  bool present = !value.empty();
  CControlContainer::SetValue(std::move(value));
  if (buffer_) Wipe(*buffer_);
  buffer_.reset();
  if (present) {
    Wipe(committed_);
    if (auto text = FormatValue(this->value(), valueType(), display_)) committed_ = std::move(*text);
    if (max_length_ != 0) ReplaceBuffer(committed_);
    if (IsPassword())
      label_->SetText(std::u16string(buffer_ ? buffer_->size() : 0, mask_));
    else
      label_->SetText(committed_);
  }
  CWidget* lw = label_->widget();
  if (lw->AutoHeight()) widget()->SetHeight(lw->height() + 2 * VerticalMargin());
  if (lw->AutoWidth()) widget()->SetWidth(lw->width() + 2 * HorizontalMargin());
}

void CEditBoxContainer::ApplyAttributes(std::span<const AttributeEntry> attributes) {
  CControlContainer::ApplyAttributes(attributes);
  for (const AttributeEntry& a : attributes) {
    if (a.id == attribute::kEditVerticalAlign)
      label_->SetAlignment(HorizontalAlign::Left, VerticalAlign(a.value.empty() ? 0 : a.value[0]));
    if (a.id == attribute::kEditTextLeft) label_->widget()->SetLeft(int32_t(U32(a.value)));
    if (a.id == attribute::kAutoCommit) auto_commit_ = AutoCommit::On;
  }
  ApplyFont(label_);
  if (TextColour(Look::Normal)) label_->widget()->SetForeground(TextColour(Look::Normal));
  if (!Background(Look::Normal)) SetBackgroundColour(Look::Normal, widget()->background());
  UpdateStateLook();
}

void CEditBoxContainer::SetState(ControlState state) {
  CControlContainer::SetState(state);
  if (state != ControlState::Hidden) UpdateStateLook();
}

void CEditBoxContainer::UpdateStateLook() {
  Look look = CurrentLook();
  // The hover-focused look is drawn as hover, with its own state colours.
  Look colours = look == Look::HoverFocused ? Look::Hover : look;
  uint32_t background = Background(colours), text = TextColour(colours);
  CWidget* w = widget();
  if ((background || look == Look::Normal) && background != w->background()) w->SetBackground(background);
  if (text && text != label_->widget()->foreground()) label_->widget()->SetForeground(text);
  uint32_t border = StateBorder(look), fill = StateFill(look);
  if (border != BorderColour() || fill != FillColour()) SetBoxColours(fill, border);
}

void CEditBoxContainer::ReportEvent(uint32_t code, const void* data) {
  if (IControlOwner* o = owner()) o->OnControlEvent(OwnerValue(), code, data);
}

std::optional<uint64_t> CEditBoxContainer::ParseBuffer() const {
  if (!buffer_) return std::nullopt;
  auto bytes = ParseValue(*buffer_, valueType(), display_);
  if (!bytes) return std::nullopt;
  auto v = ReadIntegerValue(*bytes, ValueType::S64);
  if (!v) return std::nullopt;
  return uint64_t(*v);
}

bool CEditBoxContainer::IsValueInRange(uint64_t value) const {
  const Constraints* c = constraints();
  if (!c || !IsNumber()) return false;
  if (IsSignedType(valueType())) return c->min <= int64_t(value) && int64_t(value) <= int64_t(c->max);
  return uint64_t(c->min) <= value && value <= c->max;
}

uint64_t CEditBoxContainer::StepValue(uint64_t value, ActionCode action) const {
  const Constraints* c = constraints();
  if (!c) return value;
  // Exact sums: a step never wraps around the top or bottom of the 64-bit range.
  bool is_signed = IsSignedType(valueType());
  Wide v = is_signed ? Wide(int64_t(value)) : Wide(value);
  Wide min = is_signed ? Wide(c->min) : Wide(uint64_t(c->min));
  Wide max = is_signed ? Wide(int64_t(c->max)) : Wide(c->max);
  Wide step = Wide(c->step);
  if (action == action::kPlus && v + step <= max) v += step;
  if (action == action::kMinus && v - step >= min) v -= step;
  return uint64_t(v);
}

bool CEditBoxContainer::SnapToStep(uint64_t& value) const {
  const Constraints* c = constraints();
  if (!c || c->step == 0) return false;
  bool is_signed = IsSignedType(valueType());
  Wide v = is_signed ? Wide(int64_t(value)) : Wide(value);
  Wide min = is_signed ? Wide(c->min) : Wide(uint64_t(c->min));
  Wide off = (v - min) % Wide(c->step);
  if (off == 0) return false;
  value = uint64_t(v - off);
  return true;
}

void CEditBoxContainer::CommitEdit() {
  if (!buffer_) return;
  auto bytes = ParseValue(*buffer_, valueType(), display_);
  if (!owner() || !widget()->enabled() || !bytes) return;
  // The typed text is the committed one before the owner hears it, so that a value the owner binds again
  // during the event (a refused one) stays the committed text.
  committed_ = *buffer_;
  ReportEvent(owner_event::kChosen, bytes->data());
}

bool CEditBoxContainer::TypeCharacter(ActionCode action, char16_t ch) {
  if (ch == 0) return false;
  if (IsPassword()) {
    ReportEvent(action, &ch);
    if (ch == kRefusedCharacter || ch == kRefusedToo) return false;
  }
  if (IsString() || IsPassword()) {
    buffer_->push_back(ch);
  } else if (display_ == DisplayFlag::Signed || display_ == DisplayFlag::Unsigned) {
    if (ch >= u'0' && ch <= u'9') buffer_->push_back(ch);
  } else if (display_ == DisplayFlag::Hexadecimal) {
    if (ch >= u'a' && ch <= u'f') ch = char16_t(ch - u'a' + u'A');
    if ((ch >= u'0' && ch <= u'9') || (ch >= u'A' && ch <= u'F')) buffer_->push_back(ch);
  }
  return true;
}

bool CEditBoxContainer::Character(ActionCode action) {
  CGuiContext* context = widget()->context();
  if (!context) return false;
  const KeyRecord& key = context->application().LastKey();
  if (key.scan_code != 0) return CControlContainer::OnKey(action);
  if (!buffer_) return false;
  bool replacing = auto_commit_ == AutoCommit::On && edited_ == Edited::No;
  if (buffer_->size() >= max_length_ && !replacing) return CControlContainer::OnKey(action);
  char16_t ch = key.character;
  if (ch == 0) return false;
  ReportEvent(owner_event::kEditStarted, nullptr);
  if (!buffer_) return false;  // the owner rebound the value
  // With auto-commit the first character after a commit replaces the text.
  if (replacing) Wipe(*buffer_);
  edited_ = Edited::Yes;
  return TypeCharacter(action, ch);
}

bool CEditBoxContainer::PlusMinus(ActionCode action) {
  CGuiContext* context = widget()->context();
  if (IsPassword()) {
    if (!context || !buffer_) return false;
    const KeyRecord& key = context->application().LastKey();
    if (key.scan_code != 0 || buffer_->size() >= max_length_) return false;
    return TypeCharacter(action, key.character);
  }
  if (IsString()) {
    if (auto_commit_ == AutoCommit::On) {
      KeySourceScope scope(action == action::kPlus ? edit_key_source::kPlus : edit_key_source::kMinus);
      OnKey(action::kEnter);
    } else {
      OnKey(action::kLetter);
    }
    return false;
  }
  if (!IsNumber() || committed_.empty()) return false;
  ReportEvent(owner_event::kEditStarted, nullptr);
  auto bytes = ParseValue(committed_, valueType(), display_);
  auto v = bytes ? ReadIntegerValue(*bytes, ValueType::S64) : std::nullopt;
  if (!v) return false;
  std::u16string t = Format(StepValue(uint64_t(*v), action));
  if (t.size() <= max_length_) {
    committed_ = t;
    ReplaceBuffer(t);
    label_->SetText(t);
  }
  if (auto_commit_ == AutoCommit::On) OnKey(action::kEnter);
  return false;
}

bool CEditBoxContainer::EnterPath() {
  if (!buffer_) {
    edited_ = Edited::No;
    return false;
  }
  bool handled = true;
  if (IsPassword()) {
    // Enter in a password field moves on to the next field.
    handled = false;
    for (CWidget* p = widget()->parent(); p && !handled; p = p->parent()) handled = p->Key(action::kDown);
    if (owner_item_type_ == kNetworkPasswordItem && buffer_) {
      std::vector<uint8_t> text = TextValue(*buffer_);
      ReportEvent(owner_event::kChosen, text.data());
    }
  } else if (IsString()) {
    if (buffer_->size() < min_length_ || buffer_->size() > max_length_) {
      RestoreCommitted();
    } else {
      std::vector<uint8_t> text = TextValue(*buffer_);
      committed_ = *buffer_;
      ReportEvent(owner_event::kChosen, text.data());
    }
  } else {
    std::optional<uint64_t> v = ParseBuffer();
    if (buffer_->size() < min_length_ || !v || !IsValueInRange(*v)) {
      edited_ = Edited::No;
      ControlServices().MessageBox(kErrorTitle, kRangeMessage);
      ControlServices().ShowPageAgain(OwnerValue());
      RestoreCommitted();
    } else {
      uint64_t w = *v;
      if (SnapToStep(w)) {
        std::u16string t = Format(w);
        if (t.size() <= max_length_) {
          committed_ = t;
          ReplaceBuffer(t);
          label_->SetText(t);
        }
      }
      edited_ = Edited::No;
      CommitEdit();
    }
  }
  edited_ = Edited::No;
  return handled;
}

bool CEditBoxContainer::OnKey(ActionCode action) {
  // The owner's callbacks may rebuild the page: the box stays alive until the key is done.
  CRefPtr<CContainer> keep(this);
  CRefPtr<CWidget> keep_widget(widget());
  bool handled = false;
  switch (action) {
    case action::kLeft:
    case action::kRight:
    case action::kUp:
    case action::kDown:
    case action::kTab:
      return CControlContainer::OnKey(action);
    case action::kEnter:
      handled = EnterPath();
      // The edit is over: a keyboard that the box brought up goes again.
      if (CSoftKeyboardBridge* keyboard = SoftKeyboard()) keyboard->HideAfterEdit();
      break;
    case action::kPlus:
    case action::kMinus:
      return PlusMinus(action);
    case action::kBackspace: {
      if (!buffer_ || buffer_->empty()) return false;
      if (edited_ == Edited::No) ReportEvent(owner_event::kEditStarted, nullptr);
      if (!buffer_) return false;
      char16_t last = buffer_->back();
      buffer_->back() = 0;
      buffer_->pop_back();
      edited_ = Edited::Yes;
      if (IsPassword()) ReportEvent(action::kBackspace, &last);
      handled = true;
      break;
    }
    case action::kSpace:
      if (!IsString() || !buffer_ || buffer_->size() >= max_length_) return false;
      edited_ = Edited::Yes;
      buffer_->push_back(kBlank);
      handled = true;
      break;
    default:
      handled = Character(action);
      break;
  }
  if (handled && widget()) ShowBuffer();
  return handled;
}

void CEditBoxContainer::OnClick(const PointerArgs& at) {
  if (Inert()) return;
  // A click asks for the on-screen keyboard: digits for a decimal number, all keys otherwise.
  if (CSoftKeyboardBridge* keyboard = SoftKeyboard()) {
    bool digits = IsNumber() && display_ != DisplayFlag::Hexadecimal;
    keyboard->ShowForEdit(digits ? efi::SoftKeyboardLayout::kDigits : efi::SoftKeyboardLayout::kFull);
  }
  UpdateStateLook();
}

void CEditBoxContainer::OnReleaseElsewhere(const PointerArgs& at) {
  if (Inert()) return;
  CRefPtr<CContainer> keep(this);
  // A release that ends a press on the keyboard itself is typing, not leaving the box.
  if (CSoftKeyboardBridge* keyboard = SoftKeyboard()) {
    CSoftKeyboardContainer* window = keyboard->window();
    if (!window || !window->pressed()) keyboard->HideAfterEdit();
  }
  if (auto_commit_ == AutoCommit::On && edited_ == Edited::Yes) OnKey(action::kEnter);
  edited_ = Edited::No;
  if (widget()) UpdateStateLook();
}

void CEditBoxContainer::OnEnter(const PointerArgs& at) {
  if (Inert() || hovered()) return;
  CControlContainer::OnEnter(at);
  UpdateStateLook();
}

void CEditBoxContainer::OnLeave(const PointerArgs& at) {
  if (Inert()) return;
  CControlContainer::OnLeave(at);
  UpdateStateLook();
}

void CEditBoxContainer::OnFocusIn() {
  CControlContainer::OnFocusIn();
  UpdateStateLook();
}

void CEditBoxContainer::OnFocusOut() {
  CRefPtr<CContainer> keep(this);
  CControlContainer::OnFocusOut();
  if (CSoftKeyboardBridge* keyboard = SoftKeyboard()) keyboard->HideAfterEdit();
  if (buffer_ && buffer_->empty() && !committed_.empty()) {
    RestoreCommitted();
    ShowBuffer();
  }
  if (auto_commit_ == AutoCommit::On && edited_ == Edited::Yes) {
    OnKey(action::kEnter);
    edited_ = Edited::No;
  }
  if (widget()) UpdateStateLook();
}

void CEditBoxContainer::OnWidthChanged() {
  CControlContainer::OnWidthChanged();
  if (!label_->widget()->AutoWidth()) label_->widget()->SetWidth(client()->width());
}

void CEditBoxContainer::OnHeightChanged() {
  CControlContainer::OnHeightChanged();
  if (!label_->widget()->AutoHeight()) label_->widget()->SetHeight(client()->height());
}

}  // namespace gui
