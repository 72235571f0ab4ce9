// DateControl and TimeControl: a DATE or TIME question on a row of the text setup screen, shown as
// "[Weekday MM/DD/YYYY]" and "[hh:mm:ss]". Tab (Enter, Shift+Tab) selects a field, digits are typed into it,
// '+' and '-' step it; every change is written at once, into the question's variable or the real-time clock.
#pragma once
#include "platform/uefi/base.h"
#include "textui/controls/question_value.h"
#include "textui/ui_object.h"

namespace textui {

enum DateField : uint8_t { kMonthField = 0, kDayField = 1, kYearField = 2 };
enum TimeField : uint8_t { kHourField = 0, kMinuteField = 1, kSecondField = 2 };

struct DateTimeControl {
  UiControl control;
  const ControlRecord* question;  // the engine's record
  uint8_t field;                  // the selected field
  efi::Char16 digits[5];          // the field being typed, or just stepped
  uint8_t prompt_colour, prompt_focused_colour, selected_colour, value_colour;
  RefreshCountdown refresh;
};

const ControlMethodTable& DateControlTable();
const ControlMethodTable& TimeControlTable();
// The tables' slots, for the board's overrides (see board_text_overrides.h), and the classes' own slots.
ControlMethodTable& DateControlSlots();
ControlMethodTable& TimeControlSlots();
const ControlMethodTable& OwnDateControlTable();
const ControlMethodTable& OwnTimeControlTable();

// One step of the selected field, written at once. A date the clock refuses is tried again: going up with
// day 1 and then with the year stepped back, going down with the month's last day and then with the year
// stepped forward. The stepped field's digits (the last tried) are left in the digit buffer.
efi::Status StepDateTimeField(DateTimeControl& control, bool up);
// Stores the typed digits of the selected field and ends the typing; nothing while none are typed.
void CommitDateTimeDigits(DateTimeControl& control);

}  // namespace textui
