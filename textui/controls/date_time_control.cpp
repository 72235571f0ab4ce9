#include "textui/controls/date_time_control.h"

#include <cstring>
#include <iterator>

#include "engine/core/hooks.h"
#include "engine/core/pool.h"
#include "engine/forms/callbacks.h"
#include "engine/forms/forms.h"
#include "engine/forms/ifr_layout.h"
#include "engine/hii/strings.h"
#include "engine/text/screen.h"
#include "engine/vars/cache.h"
#include "platform/system.h"
#include "textui/actions.h"
#include "textui/colours.h"
#include "textui/controls/control_methods.h"
#include "textui/controls/numeric_control.h"
#include "textui/controls/question_row.h"
#include "textui/day_of_week.h"

namespace textui {
namespace {

using engine::forms::Access;
constexpr size_t kBackgroundColour = 7, kForegroundColour = 4, kSelectedColour = 6, kSelectedBackground = 5,
                 kValueColour = 8, kPromptFocusedColour = 10, kPromptColour = 11;
constexpr uint8_t kGrayed = 0x08;
constexpr uint16_t kFrameMargin = 2, kFields = 3, kLastHour = 23, kLastMinute = 59, kLastMonth = 12,
                   kLastDay = 31, kLastYear = 9999;
constexpr uint16_t kFirstWeekdayString = 60;
// Every month has its 28th: a refused day above it goes down until the month takes it.
constexpr uint8_t kLastShortDay = 28;
constexpr int kRefreshIntervalShift = 8;
constexpr uint32_t kReadOnlyFlag = 0x10;
constexpr size_t kDigitCapacity = 5;

using Methods = ControlMethods<DateTimeControl>;
constexpr auto AsDateTime = Methods::As;

bool IsDate(const DateTimeControl& d) { return d.control.base.table == &DateControlTable(); }

// The shown text of a field: two digits (the year four).
void FieldText(uint32_t value, uint16_t width, efi::Char16* out) {
  for (int i = width - 1; i >= 0; i--, value /= 10) out[i] = efi::Char16(u'0' + value % 10);
  out[width] = 0;
}

constexpr uint16_t kTwoDigits = 2, kYearDigits = 4;
constexpr size_t kTwoDigitsBuffer = 10;
uint16_t FieldWidth(const DateTimeControl& d) {
  return IsDate(d) && d.field == kYearField ? kYearDigits : kTwoDigits;
}

uint32_t FieldValue(const DateTimeControl& d, const efi::Time& t) {
  if (IsDate(d)) return d.field == kMonthField ? t.month : d.field == kDayField ? t.day : t.year;
  return d.field == kHourField ? t.hour : d.field == kMinuteField ? t.minute : t.second;
}

void SetField(const DateTimeControl& d, efi::Time& t, uint32_t v) {
  if (IsDate(d)) {
    if (d.field == kMonthField) t.month = uint8_t(v);
    if (d.field == kDayField) t.day = uint8_t(v);
    if (d.field == kYearField) t.year = uint16_t(v);
    return;
  }
  if (d.field == kHourField) t.hour = uint8_t(v);
  if (d.field == kMinuteField) t.minute = uint8_t(v);
  if (d.field == kSecondField) t.second = uint8_t(v);
}

void ShowField(DateTimeControl& d, uint32_t v) {
  if (FieldWidth(d) != kTwoDigits) return FieldText(v, FieldWidth(d), d.digits);
  efi::Char16 text[kTwoDigitsBuffer];
  engine::FormatTwoDigits(v, text);
  size_t n = 0;
  for (; text[n] && n + 1 < std::size(d.digits); n++) d.digits[n] = text[n];
  d.digits[n] = 0;
}

efi::Status Initialize(UiObject* object, const void* record) {
  EFI_TRY(UiControlTable().Initialize(object, record));
  DateTimeControl* d = AsDateTime(object);
  d->question = static_cast<const ControlRecord*>(record);
  d->field = 0;
  d->control.focused = 0;
  d->control.active = 0;
  d->refresh = MakeRefreshCountdown(uint8_t(d->control.record.flags >> kRefreshIntervalShift));
  uint8_t background = colour::kOnLightGrey, foreground = colour::kBlue, selected = colour::kWhite,
          selected_background = colour::kOnBlack, value = colour::kBlue, prompt_focused = colour::kWhite,
          prompt = colour::kBlue;
  engine::AskColors({{kBackgroundColour, &background},
                     {kForegroundColour, &foreground},
                     {kSelectedColour, &selected},
                     {kSelectedBackground, &selected_background},
                     {kValueColour, &value},
                     {kPromptFocusedColour, &prompt_focused},
                     {kPromptColour, &prompt}});
  d->control.background = background;
  d->control.foreground = foreground;
  d->prompt_colour = prompt;
  d->prompt_focused_colour = prompt_focused;
  d->selected_colour = uint8_t(selected | selected_background);
  d->value_colour = value;
  return EFI_SUCCESS;
}

// A step writes at once; a date the clock refuses is tried again as the rules for each direction say.
}  // namespace

efi::Status StepDateTimeField(DateTimeControl& d, bool up) {
  efi::Time t{};
  EFI_TRY(engine::forms::ReadDateTimeValue(d.question, &t));
  uint32_t v = FieldValue(d, t);
  uint32_t last = IsDate(d) ? (d.field == kMonthField ? kLastMonth
                               : d.field == kDayField ? kLastDay
                                                      : kLastYear)
                            : (d.field == kHourField ? kLastHour : kLastMinute);
  uint32_t first = IsDate(d) && d.field != kYearField ? 1 : 0;
  v = up ? (v >= last ? first : v + 1) : (v <= first ? last : v - 1);
  SetField(d, t, v);
  ShowField(d, v);
  efi::Status s = engine::forms::WriteDateTimeValue(d.question, t);
  if (!IsDate(d) || !efi::IsError(s)) return s;
  auto show = [&d](DateField field, uint32_t value) {
    if (d.field == field) ShowField(d, value);
  };
  if (up) {
    // Up: the first of the month (31 January stepped to February), else the year back where it was (a
    // clock that ends its years before the one stepped to).
    t.day = 1;
    show(kDayField, t.day);
    s = engine::forms::WriteDateTimeValue(d.question, t);
    if (!efi::IsError(s)) return s;
    t.year = uint16_t(t.year - 1);
    show(kYearField, t.year);
    return engine::forms::WriteDateTimeValue(d.question, t);
  }
  // Down: the last day the month has, else the year forward again (a clock that starts its years later).
  while (efi::IsError(s) && t.day > kLastShortDay) {
    t.day--;
    show(kDayField, t.day);
    s = engine::forms::WriteDateTimeValue(d.question, t);
  }
  if (!efi::IsError(s)) return s;
  t.year = uint16_t(t.year + 1);
  show(kYearField, t.year);
  return engine::forms::WriteDateTimeValue(d.question, t);
}

void CommitDateTimeDigits(DateTimeControl& d) {
  if (!d.control.active) return;
  d.control.active = 0;
  efi::Time t{};
  if (efi::IsError(engine::forms::ReadDateTimeValue(d.question, &t))) return;
  SetField(d, t, uint32_t(engine::ParseNumber(d.digits, 10).value_or(0)));
  efi::Ignore(engine::forms::WriteDateTimeValue(d.question, t));
}

namespace {

efi::Status Draw(UiObject* object) {
  DateTimeControl* d = AsDateTime(object);
  UiControl& c = d->control;
  Access access = engine::forms::EvaluateControlAccess(d->question);
  if (access != Access::Normal && access != Access::GrayedOut) return EFI_UNSUPPORTED;
  bool grayed = access == Access::GrayedOut;
  efi::Time t{};
  efi::Ignore(engine::forms::ReadDateTimeValue(d->question, &t));
  uint8_t prompt_colour =
      grayed ? kGrayed : uint8_t((c.focused ? d->prompt_focused_colour : d->prompt_colour) | c.background);
  uint8_t value_colour = grayed ? kGrayed : uint8_t(d->value_colour | c.background);
  uint16_t room = uint16_t(kValueColumnOffset - kFrameMargin);
  uint16_t height = c.height ? uint16_t(c.height) : 1;
  engine::FillScreenRect(c.column, c.row, uint16_t(c.width), height, value_colour);
  DrawQuestionPrompt(*d->question, c.column, c.row, room, prompt_colour, height);
  uint16_t at = uint16_t(c.column + kValueColumnOffset);
  uint16_t positions[kFields] = {1, 4, 7};
  if (IsDate(*d)) {
    uint8_t weekday = DayOfWeek(&t);
    efi::Char16* name = engine::GetHiiString(engine::kOwnPackage, uint16_t(kFirstWeekdayString + weekday));
    const efi::Char16* shown = name ? name : reinterpret_cast<const efi::Char16*>(kWeekdayNames[weekday]);
    uint16_t w = uint16_t(engine::TextCells(shown));
    engine::WriteStringAt(at, c.row, u"[", value_colour);
    engine::WriteStringAt(uint16_t(at + 1), c.row, shown, value_colour);
    engine::WriteStringAt(uint16_t(at + 1 + w), c.row, u" XX/XX/XXXX]", value_colour);
    if (name) engine::FreePool(name);
    positions[0] = uint16_t(w + 2), positions[1] = uint16_t(w + 5), positions[2] = uint16_t(w + 8);
  } else {
    engine::WriteStringAt(at, c.row, u"[  :  :  ]", value_colour);
  }
  DateTimeControl probe = *d;
  for (uint8_t f = 0; f < kFields; f++) {
    probe.field = f;
    efi::Char16 text[kDigitCapacity] = {};
    if (f == d->field && c.active)
      std::memcpy(text, d->digits, sizeof(text));
    else
      FieldText(FieldValue(probe, t), FieldWidth(probe), text);
    bool selected = c.focused && f == d->field;
    engine::WriteStringAt(uint16_t(at + positions[f]), c.row, text,
                          selected ? d->selected_colour : value_colour);
  }
  engine::MarkRowsDirty(c.row, uint16_t(c.row + height - 1));
  return grayed ? efi::Status(3) : EFI_SUCCESS;
}

efi::Status OnAction(UiObject* object, InputSource* source) {
  DateTimeControl* d = AsDateTime(object);
  if (!source) return EFI_INVALID_PARAMETER;
  if (source->action.kind == ActionKind::Tick)
    return TickQuestionRefresh(d->control.active != 0, d->refresh, d->question);
  if (source->action.kind != ActionKind::Key && source->action.kind != ActionKind::Mouse)
    return EFI_UNSUPPORTED;
  if (!d->control.focused || (d->control.record.flags & kReadOnlyFlag)) return EFI_UNSUPPORTED;
  uint32_t code = action::kNone;
  if (source->action.kind == ActionKind::Mouse) {
    // A click on the control counts as Enter; any other pointer action stores what is typed.
    MouseAction mouse = source->action.mouse;
    code = uint32_t(engine::RunMouseMapHook(&mouse));
    if (code == action::kNone) return EFI_UNSUPPORTED;  // a pointer that only moves leaves the typing alone
    if (!Inside(d->control, source->action.mouse) || (code != action::kEnter && code != action::kClick)) {
      CommitDateTimeDigits(*d);
      return EFI_UNSUPPORTED;
    }
    code = action::kEnter;
  } else {
    code = MapKeyAction(*source);
  }
  switch (code) {
    case action::kShiftTab:
      CommitDateTimeDigits(*d);
      d->field = uint8_t((d->field + kFields - 1) % kFields);
      return EFI_SUCCESS;
    case action::kEnter:
    case action::kTab:
      CommitDateTimeDigits(*d);
      d->field = uint8_t((d->field + 1) % kFields);
      return EFI_SUCCESS;
    case action::kPlus:
    case action::kMinus:
      CommitDateTimeDigits(*d);
      efi::Ignore(StepDateTimeField(*d, code == action::kPlus));
      // The stepped field stays shown from the digits, also when every write was refused.
      d->control.active = 1;
      return EFI_SUCCESS;
    case action::kEscape:
      if (!d->control.active) return EFI_UNSUPPORTED;
      d->control.active = 0;  // the typed digits are dropped
      return EFI_SUCCESS;
    case action::kDigit: {
      uint16_t width = FieldWidth(*d);
      if (!d->control.active) {
        efi::Time t{};
        efi::Ignore(engine::forms::ReadDateTimeValue(d->question, &t));
        ShowField(*d, FieldValue(*d, t));
        d->control.active = 1;
      }
      // The digits shift left and the new one goes last.
      for (uint16_t i = 0; i + 1 < width; i++) d->digits[i] = d->digits[i + 1];
      d->digits[width - 1] = source->action.key.key.unicode_char;
      d->digits[width] = 0;
      return d->control.base.table->Draw(object);
    }
    default:
      CommitDateTimeDigits(*d);
      return EFI_UNSUPPORTED;
  }
}

// A prompt longer than its cells wraps onto more rows; the value stays on the first.
efi::Status RowsNeeded(UiObject* object, void*, uint16_t* rows) {
  if (!rows) return EFI_INVALID_PARAMETER;
  *rows = QuestionPromptRows(*AsDateTime(object)->question, uint16_t(kValueColumnOffset - kFrameMargin));
  return EFI_SUCCESS;
}

efi::Status SetFocus(UiObject* object, uint8_t focused) {
  DateTimeControl* d = AsDateTime(object);
  if (Methods::FocusRefused(*d, focused)) return EFI_UNSUPPORTED;
  if (d->control.focused && focused) return EFI_SUCCESS;
  if (!focused) CommitDateTimeDigits(*d);
  d->control.focused = focused;
  d->field = 0;
  return EFI_SUCCESS;
}

ControlMethodTable MakeTable(efi::Status (*create)(UiObject**)) {
  return MakeControlTable({
      .Create = create,
      .Destroy = Methods::Destroy<>,
      .Initialize = Initialize,
      .Draw = Draw,
      .OnAction = OnAction,
      .SetNotify = ReturnUnsupported<UiObject*, void*, NotifyCallback, void*>,
      .SetFocus = SetFocus,
      .RowsNeeded = RowsNeeded,
  });
}

}  // namespace

ControlMethodTable& DateControlSlots() {
  static ControlMethodTable table = MakeTable(Methods::Create<DateControlTable>);
  return table;
}
ControlMethodTable& TimeControlSlots() {
  static ControlMethodTable table = MakeTable(Methods::Create<TimeControlTable>);
  return table;
}
const ControlMethodTable& DateControlTable() { return DateControlSlots(); }
const ControlMethodTable& TimeControlTable() { return TimeControlSlots(); }
const ControlMethodTable& OwnDateControlTable() {
  static const ControlMethodTable table = MakeTable(Methods::Create<DateControlTable>);
  return table;
}
const ControlMethodTable& OwnTimeControlTable() {
  static const ControlMethodTable table = MakeTable(Methods::Create<TimeControlTable>);
  return table;
}

}  // namespace textui
