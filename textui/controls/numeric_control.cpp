#include "textui/controls/numeric_control.h"

#include <algorithm>

#include "engine/core/hooks.h"
#include "engine/core/pool.h"
#include "engine/core/text.h"
#include "engine/forms/forms.h"
#include "engine/hii/strings.h"
#include "engine/text/screen.h"
#include "textui/actions.h"
#include "textui/colours.h"
#include "textui/controls/control_methods.h"
#include "textui/controls/question_row.h"
#include "textui/message_dialog.h"

namespace textui {
namespace {

using engine::forms::Access;

// Colour-set entries of hook 21.
constexpr size_t kBackgroundColour = 7, kForegroundColour = 8, kValueFocusedColour = 6,
                 kPromptFocusedColour = 10, kPromptColour = 11, kFieldFocusedColour = 12, kEditColour = 13;
constexpr uint8_t kGrayed = 0x08;
constexpr uint16_t kFrameMargin = 2, kMinimumLength = 4, kCharsPerByte = 3;
constexpr int kRefreshIntervalShift = 8;
constexpr uint32_t kReadOnlyFlag = 0x10;
constexpr uint16_t kErrorTitle = 71, kRangeText = 74;

using Methods = ControlMethods<NumericControl>;
constexpr auto AsNumeric = Methods::As;

void Copy(efi::Char16* to, const efi::Char16* from) {
  size_t i = 0;
  for (; from[i] && i + 1 < kNumericTextCapacity; i++) to[i] = from[i];
  to[i] = 0;
}

// The value of the text in the control's base; a signed control takes one leading '-'. A text of other
// characters, or one whose number does not fit the storage width, has none.
std::optional<uint64_t> ParseText(const NumericControl& n) {
  const efi::Char16* t = n.text;
  if (n.range.radix == Radix::Signed && t[0] == u'-') t++;
  if (!*t) return std::nullopt;
  bool hexadecimal = n.range.radix == Radix::Hexadecimal;
  for (const efi::Char16* p = t; *p; p++) {
    bool digit = *p >= u'0' && *p <= u'9';
    bool hex = hexadecimal && ((*p >= u'a' && *p <= u'f') || (*p >= u'A' && *p <= u'F'));
    if (!digit && !hex) return std::nullopt;
  }
  std::optional<uint64_t> v = engine::ParseNumber(n.text, unsigned(n.range.radix));
  if (!v || !FitsWidth(n.range, *v)) return std::nullopt;
  return v;
}

bool TakesCharacter(const NumericControl& n, efi::Char16 c) {
  if (c >= u'0' && c <= u'9') return true;
  if (n.range.radix == Radix::Hexadecimal) return (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
  return false;
}

efi::Char16* Prompt(const NumericControl& n) {
  auto handle = reinterpret_cast<efi::HiiHandle>(uintptr_t(n.control.record.hii_handle));
  return engine::GetHiiString(handle,
                              engine::forms::GetPromptToken(engine::forms::QuestionOpcode(n.question)));
}
uint16_t PromptCells(const NumericControl& n) {
  return n.value_offset > kFrameMargin ? uint16_t(n.value_offset - kFrameMargin) : 1;
}

void ShowValue(NumericControl& n) { FormatNumeric(n.range, n.value, n.text, kNumericTextCapacity); }

// The stored value, kept inside the range: an out-of-range one is replaced by the standard default first.
void ReadValue(NumericControl& n, bool always_clamp) {
  const ControlRecord& r = *n.question;
  uint16_t offset = engine::forms::GetQuestionOffset(&r);
  uint64_t v = 0;
  if (efi::IsError(ReadQuestionValue(r.variable_id, offset, n.range.width, &v))) v = 0;
  bool outside = !InRange(n.range, v);
  if (outside && n.range.width != 0)
    efi::Ignore(ReadQuestionValue(r.variable_id, offset, n.range.width, &v, true));
  if ((always_clamp || outside) && !InRange(n.range, v)) {
    // Below the minimum or above the maximum, as the question's own comparison sees it.
    bool below = n.range.radix == Radix::Signed
                     ? SignExtend(v, n.range.width) < SignExtend(n.range.minimum, n.range.width)
                     : v < n.range.minimum;
    v = below ? n.range.minimum : n.range.maximum;
  }
  n.value = v;
}

efi::Status Initialize(UiObject* object, const void* record) {
  EFI_TRY(UiControlTable().Initialize(object, record));
  NumericControl* n = AsNumeric(object);
  UiControl& c = n->control;
  n->question = static_cast<const ControlRecord*>(record);
  uint8_t background = colour::kOnLightGrey, foreground = colour::kBlue, value_focused = colour::kWhite,
          prompt_focused = colour::kWhite, prompt = colour::kBlue, field_focused = colour::kOnBlack,
          edit = colour::kYellow;
  engine::AskColors({{kBackgroundColour, &background},
                     {kForegroundColour, &foreground},
                     {kValueFocusedColour, &value_focused},
                     {kPromptFocusedColour, &prompt_focused},
                     {kPromptColour, &prompt},
                     {kFieldFocusedColour, &field_focused},
                     {kEditColour, &edit}});
  c.foreground = foreground;
  c.background = background;
  n->prompt_colour = prompt;
  n->prompt_focused_colour = prompt_focused;
  n->value_colour = uint8_t(field_focused | value_focused);
  n->edit_colour = uint8_t(field_focused | edit);
  n->value_offset = kValueColumnOffset;
  n->range = ReadNumericRange(*n->question);
  n->max_length = n->range.width <= 1 ? kMinimumLength : uint16_t(kCharsPerByte * n->range.width);
  n->refresh = MakeRefreshCountdown(uint8_t(c.record.flags >> kRefreshIntervalShift));
  n->cookie = ValueChangeCookie{};
  n->cookie.variable_id = c.record.variable_id;
  n->cookie.storage_offset = engine::forms::GetQuestionOffset(n->question);
  n->cookie.storage_width = n->range.width;
  ReadValue(*n, true);
  ShowValue(*n);
  return EFI_SUCCESS;
}

efi::Status Draw(UiObject* object) {
  NumericControl* n = AsNumeric(object);
  UiControl& c = n->control;
  Access access = engine::forms::EvaluateControlAccess(n->question);
  if (access != Access::Normal && access != Access::GrayedOut) return EFI_UNSUPPORTED;
  if (!c.active) {
    ReadValue(*n, false);
    ShowValue(*n);
  }
  bool grayed = access == Access::GrayedOut;
  uint8_t prompt =
      grayed ? kGrayed : uint8_t((c.focused ? n->prompt_focused_colour : n->prompt_colour) | c.background);
  uint8_t field = grayed       ? kGrayed
                  : !c.focused ? uint8_t(c.background | c.foreground)
                  : c.active   ? n->edit_colour
                               : n->value_colour;
  uint16_t room = PromptCells(*n);
  efi::Char16* text = Prompt(*n);
  WritePromptLines(text, c.column, c.row, room, c.height ? c.height : 1, prompt);
  if (text) engine::FreePool(text);
  uint16_t width =
      c.width > n->value_offset + kFrameMargin ? uint16_t(c.width - n->value_offset - kFrameMargin) : 0;
  width = std::min(width, n->max_length);
  engine::FillScreenRect(uint16_t(c.column + n->value_offset), c.row, width, 1, field);
  efi::Char16 shown[kNumericTextCapacity];
  Copy(shown, n->text);
  shown[std::min<size_t>(width, kNumericTextCapacity - 1)] = 0;
  engine::WriteStringAt(uint16_t(c.column + n->value_offset), c.row, shown, field);
  engine::MarkRowsDirty(c.row, uint16_t(c.row + (c.height ? c.height : 1) - 1));
  engine::FlushTextScreen();
  return grayed ? efi::Status(3) : EFI_SUCCESS;
}

// A prompt longer than its cells takes more rows.
efi::Status RowsNeeded(UiObject* object, void*, uint16_t* rows) {
  if (!rows) return EFI_INVALID_PARAMETER;
  NumericControl* n = AsNumeric(object);
  efi::Char16* prompt = Prompt(*n);
  if (!prompt) return EFI_OUT_OF_RESOURCES;
  *rows = PromptRows(prompt, PromptCells(*n));
  engine::FreePool(prompt);
  return EFI_SUCCESS;
}

void StartEdit(NumericControl& n) {
  if (n.control.active) return;
  Copy(n.saved_text, n.text);
  n.control.active = 1;
}

void CancelEdit(NumericControl& n) {
  Copy(n.text, n.saved_text);
  n.control.active = 0;
}

// Enter: the typed value is stored when it lies in the range; otherwise the box, and the old text back.
efi::Status Commit(NumericControl& n) {
  bool negative_twice = n.range.radix == Radix::Signed && n.text[0] == u'-' && n.text[1] == u'-';
  if (n.text[0] == 0 || negative_twice) FormatNumeric(n.range, n.range.minimum, n.text, kNumericTextCapacity);
  std::optional<uint64_t> v = ParseText(n);
  if (!v || !InRange(n.range, *v)) {
    MessageRecord box{0, sizeof(MessageRecord), kErrorTitle, 0, kOwnPackageHandle, kRangeText};
    (void)RunMessageDialog(&box, kMessageOk);
    if (n.control.active)
      CancelEdit(n);
    else
      ShowValue(n);
    return NumericControlTable().Draw(&n.control.base);
  }
  n.value = *v;
  n.control.active = 0;
  UiObject& o = n.control.base;
  if (o.notify && o.cookie) {
    n.cookie.text = reinterpret_cast<const efi::Char16*>(&n.value);
    n.cookie.refused = 0;
    o.notify(o.notify_context, &o, o.cookie);
    // A driver that refused the value leaves the stored one.
    if (n.cookie.refused) ReadValue(n, false);
  }
  ShowValue(n);
  return NumericControlTable().Draw(&o);
}

efi::Status OnKey(NumericControl& n, uint32_t code, efi::Char16 character, uint16_t scan) {
  UiControl& c = n.control;
  switch (code) {
    case action::kLeft:
    case action::kRight:
    case action::kUp:
    case action::kDown:
      // An edit is stored before the focus moves on.
      if (c.active) (void)Commit(n);
      return EFI_UNSUPPORTED;
    case action::kEnter:
      return Commit(n);
    case action::kEscape:
      if (!c.active) return EFI_UNSUPPORTED;
      CancelEdit(n);
      return NumericControlTable().Draw(&c.base);
    case action::kBackspace: {
      size_t length = engine::StrLen(n.text);
      if (length == 0) return EFI_UNSUPPORTED;
      StartEdit(n);
      n.text[length - 1] = 0;
      return NumericControlTable().Draw(&c.base);
    }
    case action::kPlus:
    case action::kMinus: {
      if (c.active || n.range.step == 0) {
        if (n.range.radix != Radix::Signed || code != action::kMinus || engine::StrLen(n.text) != 0)
          return EFI_UNSUPPORTED;
        StartEdit(n);
        n.text[0] = u'-', n.text[1] = 0;
        return NumericControlTable().Draw(&c.base);
      }
      std::optional<uint64_t> stepped = StepNumeric(n.range, n.value, code == action::kPlus);
      if (!stepped) return NumericControlTable().Draw(&c.base);
      FormatNumeric(n.range, *stepped, n.text, kNumericTextCapacity);
      return Commit(n);
    }
    case action::kDigit:
    case action::kLetter: {
      if (scan != 0 || !TakesCharacter(n, character)) return EFI_UNSUPPORTED;
      if (!c.active) {
        StartEdit(n);
        n.text[0] = 0;  // the typed number replaces the shown one
      }
      size_t length = engine::StrLen(n.text);
      // A signed text's minus sign takes no room of its own.
      size_t limit = size_t(n.max_length) + (n.text[0] == u'-' ? 1 : 0);
      if (length >= limit || length + 1 >= kNumericTextCapacity) return EFI_SUCCESS;
      n.text[length] = character, n.text[length + 1] = 0;
      return NumericControlTable().Draw(&c.base);
    }
    default:
      // Any other key (a hot key, Tab) stores the edit first, so that what it does sees the typed value.
      if (c.active) (void)Commit(n);
      return EFI_UNSUPPORTED;
  }
}

efi::Status OnAction(UiObject* object, InputSource* source) {
  NumericControl* n = AsNumeric(object);
  if (!source) return EFI_INVALID_PARAMETER;
  if (source->action.kind == ActionKind::Tick) {
    efi::Status status = TickQuestionRefresh(n->control.active != 0, n->refresh, n->question);
    if (status == EFI_UNSUPPORTED) return status;
    ReadValue(*n, false);
    ShowValue(*n);
    return status;
  }
  if (n->control.record.flags & kReadOnlyFlag) return EFI_UNSUPPORTED;
  if (source->action.kind == ActionKind::Mouse) {
    // A click on the value being typed stores it; elsewhere the pointer's action counts as its key (a
    // click elsewhere stores it too, the right button puts the old value back).
    MouseAction mouse = source->action.mouse;
    uint32_t code = uint32_t(engine::RunMouseMapHook(&mouse));
    bool inside = Inside(n->control, source->action.mouse);
    if (inside && (code == action::kEnter || code == action::kClick)) return Commit(*n);
    // A pointer that only moves maps to no action at all, and leaves the typing alone.
    if ((inside && n->control.active) || code == action::kNone) return EFI_UNSUPPORTED;
    return OnKey(*n, code == action::kClick ? action::kEnter : code, 0, 0);
  }
  if (source->action.kind != ActionKind::Key) return EFI_UNSUPPORTED;
  const efi::KeyCodeRecord& key = source->action.key;
  return OnKey(*n, MapKeyAction(*source), key.key.unicode_char, key.key.scan_code);
}

efi::Status SetFocus(UiObject* object, uint8_t focused) {
  NumericControl* n = AsNumeric(object);
  if (Methods::FocusRefused<WithoutQuestion::Refused>(*n, focused)) return EFI_UNSUPPORTED;
  if (!focused && n->control.active) CancelEdit(*n);
  n->control.focused = focused;
  return EFI_SUCCESS;
}

}  // namespace

void StoreValueChange(void* context, UiObject* sender, void* cookie) {
  auto* header = static_cast<ControlCallbackCookie*>(cookie);
  if (!header || header->kind != CookieKind::ValueChange || header->size != sizeof(ValueChangeCookie)) return;
  auto* change = static_cast<ValueChangeCookie*>(cookie);
  if (!change->text || change->storage_width == 0 || change->storage_width > sizeof(uint64_t)) return;
  uint64_t value = *reinterpret_cast<const uint64_t*>(change->text);
  efi::Ignore(WriteQuestionValue(change->variable_id, uint16_t(change->storage_offset),
                                 uint16_t(change->storage_width), value));
}

namespace {
ControlMethodTable MakeTable() {
  return MakeControlTable({
      .Create = Methods::Create<NumericControlTable>,
      .Destroy = Methods::Destroy<>,
      .Initialize = Initialize,
      .Draw = Draw,
      .OnAction = OnAction,
      .SetNotify = Methods::SetNotifyWithCookie,
      .SetFocus = SetFocus,
      .RowsNeeded = RowsNeeded,
  });
}
}  // namespace

ControlMethodTable& NumericControlSlots() {
  static ControlMethodTable table = MakeTable();
  return table;
}
const ControlMethodTable& NumericControlTable() { return NumericControlSlots(); }
const ControlMethodTable& OwnNumericControlTable() {
  static const ControlMethodTable table = MakeTable();
  return table;
}

}  // namespace textui
