#include "gui/controls/entry/date_container.h"

#include "gui/toolkit/core/widget.h"
#include "textui/day_of_week.h"

namespace gui {

namespace {
constexpr int32_t kMonths = 12, kYearDigits = 4, kDayDigits = 2;
}  // namespace

std::array<int32_t, CDateTimeContainer::kFields> CDateContainer::Read(const efi::Time& time) const {
  return {time.day, time.month, time.year};
}

void CDateContainer::Write(efi::Time& time, const std::array<int32_t, kFields>& fields) const {
  time.day = uint8_t(fields[kDay]);
  time.month = uint8_t(fields[kMonth]);
  time.year = uint16_t(fields[kYear]);
}

int32_t CDateContainer::Digits(size_t field) const { return field == kYear ? kYearDigits : kDayDigits; }

int32_t CDateContainer::Step(size_t field, bool up, const std::array<int32_t, kFields>& fields) const {
  int32_t value = fields[field];
  switch (field) {
    case kMonth:
      if (up) return value == kMonths ? 1 : value + 1;
      return value == 1 ? kMonths : value - 1;
    case kYear:
      if (up) return value == kLastYear ? kFirstYear : value + 1;
      return value == kFirstYear ? kLastYear : value - 1;
    default: {
      // A month outside 1 to 12 has no last day: the day only counts.
      int32_t last = textui::DaysInMonth(fields[kYear], fields[kMonth]);
      if (up) return last && value == last ? 1 : value + 1;
      return last && value == 1 ? last : value - 1;
    }
  }
}

}  // namespace gui
