#include "textui/controls/date_time_control.h"

#include <cstring>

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
#include "textui/day_of_week.h"

namespace textui {
namespace {

using engine::forms::Access;
constexpr uint8_t kDateOpcode = 0x1A, kTimeOpcode = 0x1B;
constexpr uint8_t kStorageMask = 0x30, kStorageVariable = 0x00, kStorageClock = 0x10;
constexpr size_t kBackgroundColour = 7, kForegroundColour = 4, kSelectedColour = 6, kSelectedBackground = 5,
                 kValueColour = 8, kPromptFocusedColour = 10, kPromptColour = 11;
constexpr uint8_t kGrayed = 0x08;
constexpr uint16_t kFrameMargin = 2, kFields = 3, kLastHour = 23, kLastMinute = 59, kLastMonth = 12,
                   kLastDay = 31, kLastYear = 9999;
constexpr uint16_t kFirstWeekdayString = 60;
constexpr int kRefreshIntervalShift = 8;
constexpr uint32_t kReadOnlyFlag = 0x10;
constexpr size_t kDigitCapacity = 5;

using Methods = ControlMethods<DateTimeControl>;
constexpr auto AsDateTime = Methods::As;

bool IsDate(const DateTimeControl& d) { return d.control.base.table == &DateControlTable(); }

uint8_t StorageOf(const ControlRecord& question) {
  std::span<const uint8_t> opcode = engine::forms::QuestionOpcode(&question);
  return opcode.size() > engine::forms::kTypeFlags ? opcode[engine::forms::kTypeFlags] & kStorageMask : 0;
}

bool IsDateOpcode(const ControlRecord& question) {
  std::span<const uint8_t> opcode = engine::forms::QuestionOpcode(&question);
  return !opcode.empty() && opcode[0] == kDateOpcode;
}

// The shown text of a field: two digits (the year four).
void FieldText(uint32_t value, uint16_t width, efi::Char16* out) {
  for (int i = width - 1; i >= 0; i--, value /= 10) out[i] = efi::Char16(u'0' + value % 10);
  out[width] = 0;
}

uint16_t FieldWidth(const DateTimeControl& d) { return IsDate(d) && d.field == kYearField ? 4 : 2; }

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

void ShowField(DateTimeControl& d, uint32_t v) { FieldText(v, FieldWidth(d), d.digits); }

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
  EFI_TRY(ReadDateTimeValue(*d.question, &t));
  uint32_t v = FieldValue(d, t);
  uint32_t last = IsDate(d) ? (d.field == kMonthField ? kLastMonth
                               : d.field == kDayField ? kLastDay
                                                      : kLastYear)
                            : (d.field == kHourField ? kLastHour : kLastMinute);
  uint32_t first = IsDate(d) && d.field != kYearField ? 1 : 0;
  v = up ? (v >= last ? first : v + 1) : (v <= first ? last : v - 1);
  SetField(d, t, v);
  ShowField(d, v);
  efi::Status s = WriteDateTimeValue(*d.question, t);
  if (!IsDate(d) || !efi::IsError(s)) return s;
  if (up) {
    t.day = 1;
    if (d.field == kDayField) ShowField(d, t.day);
    return WriteDateTimeValue(*d.question, t);
  }
  // Down: the last day the month has.
  while (efi::IsError(s) && t.day > 28) {
    t.day--;
    if (d.field == kDayField) ShowField(d, t.day);
    s = WriteDateTimeValue(*d.question, t);
  }
  return s;
}

void CommitDateTimeDigits(DateTimeControl& d) {
  if (!d.control.active) return;
  d.control.active = 0;
  efi::Time t{};
  if (efi::IsError(ReadDateTimeValue(*d.question, &t))) return;
  SetField(d, t, uint32_t(engine::ParseNumber(d.digits, 10)));
  efi::Ignore(WriteDateTimeValue(*d.question, t));
}

namespace {

efi::Status Draw(UiObject* object) {
  DateTimeControl* d = AsDateTime(object);
  UiControl& c = d->control;
  Access access = engine::forms::EvaluateControlAccess(d->question);
  if (access != Access::Normal && access != Access::GrayedOut) return EFI_UNSUPPORTED;
  bool grayed = access == Access::GrayedOut;
  efi::Time t{};
  efi::Ignore(ReadDateTimeValue(*d->question, &t));
  uint8_t prompt_colour =
      grayed ? kGrayed : uint8_t((c.focused ? d->prompt_focused_colour : d->prompt_colour) | c.background);
  uint8_t value_colour = grayed ? kGrayed : uint8_t(d->value_colour | c.background);
  uint16_t room = uint16_t(kValueColumnOffset - kFrameMargin);
  engine::FillScreenRect(c.column, c.row, uint16_t(c.width), 1, value_colour);
  auto handle = reinterpret_cast<efi::HiiHandle>(uintptr_t(c.record.hii_handle));
  if (efi::Char16* prompt = engine::GetHiiString(
          handle, engine::forms::GetPromptToken(engine::forms::QuestionOpcode(d->question)))) {
    prompt[engine::CountCharsInWidth(prompt, room)] = 0;
    engine::WriteStringAt(c.column, c.row, prompt, prompt_colour);
    engine::FreePool(prompt);
  }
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
  engine::MarkRowsDirty(c.row, c.row);
  return grayed ? efi::Status(3) : EFI_SUCCESS;
}

efi::Status OnAction(UiObject* object, InputSource* source) {
  DateTimeControl* d = AsDateTime(object);
  if (!source) return EFI_INVALID_PARAMETER;
  if (source->action.kind == ActionKind::Tick)
    return TickQuestionRefresh(d->control.active != 0, d->refresh, d->question);
  if (source->action.kind != ActionKind::Key || !d->control.focused) return EFI_UNSUPPORTED;
  if (d->control.record.flags & kReadOnlyFlag) return EFI_UNSUPPORTED;
  uint32_t code = MapKeyAction(*source);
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
      return EFI_SUCCESS;
    case action::kEscape:
      if (!d->control.active) return EFI_UNSUPPORTED;
      d->control.active = 0;  // the typed digits are dropped
      return EFI_SUCCESS;
    case action::kDigit: {
      uint16_t width = FieldWidth(*d);
      if (!d->control.active) {
        efi::Time t{};
        efi::Ignore(ReadDateTimeValue(*d->question, &t));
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

efi::Status ReadDateTimeValue(const ControlRecord& question, efi::Time* time) {
  if (!time) return EFI_INVALID_PARAMETER;
  uint8_t storage = StorageOf(question);
  if (storage == kStorageClock) return platform::Runtime().GetTime(time, nullptr);
  if (storage != kStorageVariable) return EFI_UNSUPPORTED;
  uint16_t offset = engine::forms::GetQuestionOffset(&question);
  uint8_t bytes[4] = {};
  if (IsDateOpcode(question)) {
    EFI_TRY(engine::GetCachedVariableBytes(question.variable_id, offset, 4, bytes, false));
    time->year = uint16_t(bytes[0] | bytes[1] << 8), time->month = bytes[2], time->day = bytes[3];
  } else {
    EFI_TRY(engine::GetCachedVariableBytes(question.variable_id, offset, 3, bytes, false));
    time->hour = bytes[0], time->minute = bytes[1], time->second = bytes[2];
  }
  return EFI_SUCCESS;
}

namespace {
// A question kept in a variable changes through the engine, which asks a callback question's driver first and
// marks a reset for a question that needs one; a record the parser did not make is written as it is.
efi::Status StoreInVariable(const ControlRecord& question, uint16_t offset, const uint8_t* bytes,
                            size_t size) {
  if (engine::forms::Parsed(&question))
    return engine::forms::ChangeQuestionValue(const_cast<ControlRecord*>(&question), bytes, size);
  return engine::SetCachedVariableBytes(question.variable_id, offset, uint32_t(size), bytes);
}
}  // namespace

efi::Status WriteDateTimeValue(const ControlRecord& question, const efi::Time& time) {
  bool date = IsDateOpcode(question);
  if (date ? (time.month < 1 || time.month > kLastMonth || time.day < 1 || time.day > kLastDay)
           : (time.hour > kLastHour || time.minute > kLastMinute || time.second > kLastMinute))
    return EFI_INVALID_PARAMETER;
  uint8_t storage = StorageOf(question);
  if (storage == kStorageClock) {
    // The clock keeps only real dates.
    if (date && time.day > DaysInMonth(time.year, time.month)) return EFI_INVALID_PARAMETER;
    efi::Time t = time;
    return platform::Runtime().SetTime(&t);
  }
  if (storage != kStorageVariable) return EFI_UNSUPPORTED;
  uint16_t offset = engine::forms::GetQuestionOffset(&question);
  if (date) {
    uint8_t bytes[4] = {uint8_t(time.year), uint8_t(time.year >> 8), time.month, time.day};
    return StoreInVariable(question, offset, bytes, sizeof(bytes));
  }
  uint8_t bytes[3] = {time.hour, time.minute, time.second};
  return StoreInVariable(question, offset, bytes, sizeof(bytes));
}

}  // namespace textui
