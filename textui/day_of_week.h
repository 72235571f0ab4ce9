// The weekday of a calendar date, for the date control and the front end's clock.
#pragma once
#include <cstdint>

#include "platform/uefi/base.h"

namespace textui {

enum Weekday : uint8_t { kSunday = 0, kMonday, kTuesday, kWednesday, kThursday, kFriday, kSaturday };
inline constexpr uint8_t kDaysPerWeek = 7;
// The English names in weekday order, for the front end's clock.
inline constexpr const char16_t* kWeekdayNames[kDaysPerWeek] = {
    u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"};

// Gregorian: every fourth year, but of the century years only every fourth (2000 is a leap year, 2100 is
// not).
inline constexpr bool IsLeapYear(int32_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}
// The last day of a month, or 0 for a month outside 1 to 12.
inline constexpr int32_t DaysInMonth(int32_t year, int32_t month) {
  constexpr int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  constexpr int32_t kFebruary = 2;
  if (month < 1 || month > 12) return 0;
  return month == kFebruary && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// 0 Sunday to 6 Saturday; null gives Sunday.
uint8_t DayOfWeek(const efi::Time* time);

}  // namespace textui
