// The remaining Runtime Services: the calendar on the virtual clock, the wake-up time and ResetSystem.
#include <algorithm>

#include "tests/host/internal/parts.h"

namespace host {

namespace {

constexpr uint64_t kUnitsPerSecond = 10'000'000;
constexpr int64_t kSecondsPerDay = 86400, kSecondsPerHour = 3600, kSecondsPerMinute = 60;
constexpr int16_t kUnspecifiedTimeZone = 0x07FF;
constexpr int16_t kMaxTimeZoneMinutes = 1440;
constexpr uint32_t kTimeResolution = 1, kTimeAccuracy = 50'000'000;

// Days since 1970-01-01 of a civil date, and back.
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day) {
  year -= month <= 2;
  int64_t era = (year >= 0 ? year : year - 399) / 400;
  unsigned yoe = unsigned(year - era * 400);
  unsigned doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + int64_t(doe) - 719468;
}

void CivilFromDays(int64_t days, int64_t* year, unsigned* month, unsigned* day) {
  days += 719468;
  int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  unsigned doe = unsigned(days - era * 146097);
  unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  unsigned mp = (5 * doy + 2) / 153;
  *day = doy - (153 * mp + 2) / 5 + 1;
  *month = mp < 10 ? mp + 3 : mp - 9;
  *year = int64_t(yoe) + era * 400 + (*month <= 2);
}

unsigned DaysInMonth(unsigned year, unsigned month) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

bool ValidTime(const efi::Time& t) {
  if (t.year < 1900 || t.year > 9999 || t.month < 1 || t.month > 12) return false;
  if (t.day < 1 || t.day > DaysInMonth(t.year, t.month)) return false;
  if (t.hour > 23 || t.minute > 59 || t.second > 59 || t.nanosecond > 999'999'999) return false;
  if (t.time_zone != kUnspecifiedTimeZone &&
      (t.time_zone < -kMaxTimeZoneMinutes || t.time_zone > kMaxTimeZoneMinutes))
    return false;
  return true;
}

struct Calendar {
  // Seconds since 1970 at virtual time `base_units`.
  int64_t base_seconds = DaysFromCivil(2026, 1, 1) * kSecondsPerDay;
  uint64_t base_units = 0;
  int16_t time_zone = kUnspecifiedTimeZone;
  uint8_t daylight = 0;
  efi::Time wakeup{};
  bool wakeup_enabled = false;
};
Calendar calendar;

efi::Time Now() {
  uint64_t units = P().events.now() - calendar.base_units;
  int64_t seconds = calendar.base_seconds + int64_t(units / kUnitsPerSecond);
  int64_t year;
  unsigned month, day;
  // Dates before 1970 count negative seconds: the day is the floor of the division, not its truncation.
  int64_t days = seconds / kSecondsPerDay, in_day = seconds % kSecondsPerDay;
  if (in_day < 0) days--, in_day += kSecondsPerDay;
  CivilFromDays(days, &year, &month, &day);
  efi::Time t{};
  t.year = uint16_t(year);
  t.month = uint8_t(month);
  t.day = uint8_t(day);
  t.hour = uint8_t(in_day / kSecondsPerHour);
  t.minute = uint8_t(in_day % kSecondsPerHour / kSecondsPerMinute);
  t.second = uint8_t(in_day % kSecondsPerMinute);
  t.nanosecond = uint32_t(units % kUnitsPerSecond * 100);
  t.time_zone = calendar.time_zone;
  t.daylight = calendar.daylight;
  return t;
}

void SetNow(const efi::Time& t) {
  calendar.base_seconds = DaysFromCivil(t.year, t.month, t.day) * kSecondsPerDay + t.hour * kSecondsPerHour +
                          t.minute * kSecondsPerMinute + t.second;
  calendar.base_units = P().events.now();
  calendar.time_zone = t.time_zone;
  calendar.daylight = t.daylight;
}

efi::Status EFIAPI GetTime(efi::Time* time, efi::TimeCapabilities* capabilities) {
  CheckTpl(efi::kTplCallback, "GetTime");
  if (!time) return EFI_INVALID_PARAMETER;
  *time = Now();
  if (capabilities) *capabilities = efi::TimeCapabilities{kTimeResolution, kTimeAccuracy, false};
  return EFI_SUCCESS;
}

efi::Status EFIAPI SetTime(efi::Time* time) {
  CheckTpl(efi::kTplCallback, "SetTime");
  if (!time || !ValidTime(*time)) return EFI_INVALID_PARAMETER;
  SetNow(*time);
  return EFI_SUCCESS;
}

efi::Status EFIAPI GetWakeupTime(bool* enabled, bool* pending, efi::Time* time) {
  CheckTpl(efi::kTplCallback, "GetWakeupTime");
  if (!enabled || !pending || !time) return EFI_INVALID_PARAMETER;
  *enabled = calendar.wakeup_enabled;
  *pending = false;
  *time = calendar.wakeup;
  return EFI_SUCCESS;
}

efi::Status EFIAPI SetWakeupTime(bool enable, efi::Time* time) {
  CheckTpl(efi::kTplCallback, "SetWakeupTime");
  if (enable && (!time || !ValidTime(*time))) return EFI_INVALID_PARAMETER;
  calendar.wakeup_enabled = enable;
  if (time) calendar.wakeup = *time;
  return EFI_SUCCESS;
}

efi::Status EFIAPI GetNextHighMonotonicCount(uint32_t* high) {
  if (!high) return EFI_INVALID_PARAMETER;
  P().monotonic = ((P().monotonic >> 32) + 1) << 32;
  *high = uint32_t(P().monotonic >> 32);
  return EFI_SUCCESS;
}

void EFIAPI ResetSystem(efi::ResetType type, efi::Status status, uint64_t, const void*) {
  P().machine.Reset(type, status);
}

efi::Status EFIAPI Unsupported2(uint64_t, void**) { return EFI_UNSUPPORTED; }

}  // namespace

void FillTimeServices(efi::RuntimeServices& rt) {
  calendar = Calendar{};
  rt.GetTime.pointer = &GetTime;
  rt.SetTime.pointer = &SetTime;
  rt.GetWakeupTime.pointer = &GetWakeupTime;
  rt.SetWakeupTime.pointer = &SetWakeupTime;
  rt.GetNextHighMonotonicCount.pointer = &GetNextHighMonotonicCount;
  rt.ResetSystem.pointer = &ResetSystem;
  rt.ConvertPointer.pointer = &Unsupported2;
}

void Machine::SetCalendar(const efi::Time& time) {
  if (!ValidTime(time)) Fail("SetCalendar with an invalid time");
  SetNow(time);
}

}  // namespace host
