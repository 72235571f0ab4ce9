// The date and time dialog: six number fields that follow the clock until the user types, and Save sets the
// clock; and the boot menu popup of the one-page view, which boots the device chosen. Both are tables.
#pragma once
#include <cstdint>

#include "platform/uefi/base.h"

namespace frontend {

// The date and time items' activation.
void ShowDateTimeDialog();

// The dialog's rules for a typed value, on a time record: the year within 1998 to 2097, the month 1 to 12,
// the day within the month (also after a month or year change), hours 0 to 23, minutes and seconds 0 to 59.
// The item event handler stores the fields' commits by them.
enum class DateTimeField : uint8_t { Year, Month, Day, Hour, Minute, Second };
void ApplyDateTimeField(efi::Time& time, DateTimeField field, uint64_t value);
uint8_t DaysInMonth(uint16_t year, uint8_t month);

// F8: the boot menu popup, on the one-page view, when the board's feature switches allow it.
void BootMenuHotKey(bool on_one_page_view);
// The enabled boot items; the chosen one boots at once. With none, a box says so.
void ShowBootMenuPopup();

}  // namespace frontend
