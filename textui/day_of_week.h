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

// 0 Sunday to 6 Saturday; null gives Sunday.
uint8_t DayOfWeek(const efi::Time* time);

}  // namespace textui
