#include "textui/controls/board_text_overrides.h"

#include "engine/core/hooks.h"
#include "engine/core/text.h"
#include "engine/forms/callbacks.h"
#include "engine/forms/forms.h"
#include "textui/controls/date_time_control.h"
#include "textui/controls/numeric_control.h"

namespace textui {
namespace {

constexpr uint32_t kReadOnlyFlag = 0x10;
constexpr uint8_t kFields = 3;
constexpr uint16_t kYearDigits = 4, kFieldDigits = 2;
constexpr unsigned kDecimal = 10;

bool (*editing_query)() = nullptr;

UiControl* AsControl(UiObject* object) { return reinterpret_cast<UiControl*>(object); }
DateTimeControl* AsDateTime(UiObject* object) { return reinterpret_cast<DateTimeControl*>(object); }

// The question's engine record: the first field after the control head in every question class.
const ControlRecord* QuestionOf(UiObject* object) {
  if (object->table == &DateControlTable() || object->table == &TimeControlTable())
    return AsDateTime(object)->question;
  return reinterpret_cast<NumericControl*>(object)->question;
}

RefreshCountdown* CountdownOf(UiObject* object) {
  if (object->table == &DateControlTable() || object->table == &TimeControlTable())
    return &AsDateTime(object)->refresh;
  return &reinterpret_cast<NumericControl*>(object)->refresh;
}

// A tick re-reads the value on the question's interval, unless the control or the page is being edited.
efi::Status Tick(UiObject* object) {
  return TickQuestionRefresh(AsControl(object)->active != 0, *CountdownOf(object), QuestionOf(object));
}

void DecimalText(uint32_t value, uint16_t min_digits, efi::Char16* out) {
  efi::Char16 reversed[kYearDigits + 1];
  uint16_t n = 0;
  do reversed[n++] = efi::Char16(u'0' + value % kDecimal);
  while ((value /= kDecimal) && n < kYearDigits);
  while (n < min_digits) reversed[n++] = u'0';
  for (uint16_t i = 0; i < n; i++) out[i] = reversed[n - 1 - i];
  out[n] = 0;
}

// The first digit fills the buffer with the field's value; each digit then shifts in from the right.
efi::Status TypeDigit(DateTimeControl& d, bool date, efi::Char16 digit) {
  bool year = date && d.field == kYearField;
  if (!d.control.active) {
    efi::Time t{};
    efi::Ignore(engine::forms::ReadDateTimeValue(d.question, &t));
    uint32_t value = date ? (d.field == kMonthField ? t.month
                             : d.field == kDayField ? t.day
                                                    : t.year)
                          : (d.field == kHourField     ? t.hour
                             : d.field == kMinuteField ? t.minute
                                                       : t.second);
    DecimalText(value, year ? kYearDigits : 1, d.digits);
    d.control.active = 1;
  }
  uint16_t width = year ? kYearDigits : kFieldDigits;
  size_t length = engine::StrLen(d.digits);
  if (length >= width) {
    for (uint16_t i = 0; i + 1 < width; i++) d.digits[i] = d.digits[i + 1];
    d.digits[width - 1] = digit;
  } else {
    d.digits[length] = digit;  // a one-digit text keeps its digit and takes the new one after it
  }
  d.digits[width] = 0;
  return d.control.base.table->Draw(&d.control.base);
}

// The action code of a key, or a click on the control's own row; other pointer actions count as none.
uint32_t ActionOf(DateTimeControl& d, InputSource* source) {
  if (source->action.kind == ActionKind::Key) return MapKeyAction(*source);
  if (source->action.kind != ActionKind::Mouse || source->action.mouse.row != d.control.row)
    return action::kNone;
  auto* mouse = const_cast<MouseAction*>(&source->action.mouse);
  return uint32_t(engine::RunMouseMapHook(mouse)) == action::kEnter ? action::kEnter : action::kNone;
  return action::kNone;
}

efi::Status TimeEdit(DateTimeControl& d, InputSource* source) {
  uint32_t code = ActionOf(d, source);
  switch (code) {
    case action::kTab:
    case action::kEnter:
      CommitDateTimeDigits(d);
      d.field = uint8_t((d.field + 1) % kFields);
      return EFI_SUCCESS;
    case action::kShiftTab:
      CommitDateTimeDigits(d);
      d.field = uint8_t((d.field + kFields - 1) % kFields);
      return EFI_SUCCESS;
    case action::kPlus:
    case action::kMinus:
      CommitDateTimeDigits(d);
      efi::Ignore(StepDateTimeField(d, code == action::kPlus));
      d.control.active = 1;
      return EFI_SUCCESS;
    case action::kEscape:
      if (!d.control.active) return EFI_UNSUPPORTED;
      d.control.active = 0;
      return EFI_SUCCESS;
    case action::kDigit:
      return TypeDigit(d, false, source->action.key.key.unicode_char);
    case action::kNone:
      return EFI_UNSUPPORTED;
    default:
      CommitDateTimeDigits(d);
      return EFI_UNSUPPORTED;
  }
}

efi::Status DateEdit(DateTimeControl& d, InputSource* source) {
  uint32_t code = ActionOf(d, source);
  switch (code) {
    case action::kTab:
    case action::kEnter:
      d.field = uint8_t((d.field + 1) % kFields);
      return EFI_SUCCESS;
    case action::kShiftTab:
      d.field = uint8_t((d.field + kFields - 1) % kFields);
      return EFI_SUCCESS;
    case action::kPlus:
    case action::kMinus:
      efi::Ignore(StepDateTimeField(d, code == action::kPlus));
      d.control.active = 1;
      return EFI_SUCCESS;
    case action::kEscape:
      if (!d.control.active) return EFI_UNSUPPORTED;
      d.control.active = 0;
      return EFI_SUCCESS;
    case action::kDigit:
      if (!d.control.active) d.digits[0] = 0;
      return TypeDigit(d, true, source->action.key.key.unicode_char);
    default:
      return EFI_UNSUPPORTED;
  }
}

efi::Status BoardAction(UiObject* object, InputSource* source, bool date) {
  if (!object || !source) return EFI_INVALID_PARAMETER;
  if (source->action.kind == ActionKind::Tick) return Tick(object);
  DateTimeControl* d = AsDateTime(object);
  if (source->action.kind != ActionKind::Key && source->action.kind != ActionKind::Mouse)
    return EFI_UNSUPPORTED;
  if (!d->control.focused || (d->control.record.flags & kReadOnlyFlag)) return EFI_UNSUPPORTED;
  return date ? DateEdit(*d, source) : TimeEdit(*d, source);
}

}  // namespace

efi::Status DateControlBoardAction(UiObject* control, InputSource* source) {
  return BoardAction(control, source, true);
}
efi::Status TimeControlBoardAction(UiObject* control, InputSource* source) {
  return BoardAction(control, source, false);
}
efi::Status RefreshTickAction(UiObject* control, InputSource* source) {
  if (!control || !source || source->action.kind != ActionKind::Tick) return EFI_UNSUPPORTED;
  return Tick(control);
}

void InstallBoardTextOverrides() {
  DateControlSlots().Draw = ReturnUnsupported<UiObject*>;
  DateControlSlots().OnAction = DateControlBoardAction;
  TimeControlSlots().OnAction = TimeControlBoardAction;
  NumericControlSlots().Draw = ReturnUnsupported<UiObject*>;
  NumericControlSlots().OnAction = RefreshTickAction;
}

void RestoreTextControlMethods() {
  DateControlSlots() = OwnDateControlTable();
  TimeControlSlots() = OwnTimeControlTable();
  NumericControlSlots() = OwnNumericControlTable();
}

uint64_t InstallBoardTextOverridesHook(void*, uint64_t) {
  InstallBoardTextOverrides();
  return 0;
}

void BindPageEditingQuery(bool (*editing)()) { editing_query = editing; }
bool IsPageEditing() { return editing_query && editing_query(); }

}  // namespace textui
