#include "textui/day_of_week.h"

namespace textui {

uint8_t DayOfWeek(const efi::Time* time) {
  if (!time) return kSunday;
  constexpr int kMonthsPerYear = 12, kYearsPerCentury = 100;
  // March counts as month 1, so that February's leap day ends the counted year.
  int m = int(time->month) - 2, y = int(time->year);
  if (m <= 0) {
    m += kMonthsPerYear;
    y -= 1;
  }
  int c = y / kYearsPerCentury, r = y - kYearsPerCentury * c;
  int weekday = (int(time->day) + (13 * m - 1) / 5 + r + r / 4 + c / 4 + 5 * c) % kDaysPerWeek;
  // A year outside what a time record may hold (0) must still give a weekday in range.
  return uint8_t(weekday < 0 ? weekday + kDaysPerWeek : weekday);
}

}  // namespace textui
