#include "gui/controls/entry/time_container.h"

#include "gui/toolkit/core/widget.h"

namespace gui {

namespace {
constexpr int32_t kLastHour = 23, kLastMinute = 59;
}  // namespace

std::array<int32_t, CDateTimeContainer::kFields> CTimeContainer::Read(const efi::Time& time) const {
  return {time.hour, time.minute, time.second};
}

void CTimeContainer::Write(efi::Time& time, const std::array<int32_t, kFields>& fields) const {
  time.hour = uint8_t(fields[kHour]);
  time.minute = uint8_t(fields[kMinute]);
  time.second = uint8_t(fields[kSecond]);
}

int32_t CTimeContainer::Step(size_t field, bool up, const std::array<int32_t, kFields>& fields) const {
  int32_t last = field == kHour ? kLastHour : kLastMinute, value = fields[field];
  // Only the field's own ends wrap: a value already out of range (from a broken clock) counts on from there.
  if (up) return value == last ? 0 : value + 1;
  return value == 0 ? last : value - 1;
}

}  // namespace gui
