// The date and time dialog (the record's rules, following the clock until typing, Save and its failure)
// and the boot menu popup (enabled items only, the item named is the item booted).
#include "boot/context.h"
#include "boot/options/boot_list.h"
#include "boot/options/boot_options.h"
#include "frontend/screens/date_time_dialog.h"
#include "platform/system.h"
#include "tests/dialogs/fixture.h"

namespace dialogs_test {
namespace {

using frontend::DateTimeField;

efi::Time At(uint16_t year, uint8_t month, uint8_t day, uint8_t hour = 10, uint8_t minute = 0,
             uint8_t second = 0) {
  efi::Time t{};
  t.year = year, t.month = month, t.day = day, t.hour = hour, t.minute = minute, t.second = second;
  t.time_zone = 2047;  // unspecified
  return t;
}

TEST(DateTimeRules, TypedValuesAreKeptWithinTheCalendar) {
  struct Case {
    efi::Time before;
    DateTimeField field;
    uint64_t value;
    uint16_t year;
    uint8_t month, day, hour;
  };
  const Case cases[] = {
      {At(2024, 1, 31), DateTimeField::Month, 2, 2024, 2, 29, 10},  // leap year
      {At(2023, 1, 31), DateTimeField::Month, 2, 2023, 2, 28, 10},
      {At(2024, 2, 29), DateTimeField::Year, 2023, 2023, 2, 28, 10},  // the day follows the year too
      {At(2024, 5, 5), DateTimeField::Year, 1990, 1998, 5, 5, 10},
      {At(2024, 5, 5), DateTimeField::Year, 2150, 2097, 5, 5, 10},
      {At(2024, 5, 5), DateTimeField::Month, 0, 2024, 1, 5, 10},
      {At(2024, 5, 5), DateTimeField::Month, 13, 2024, 12, 5, 10},
      {At(2024, 4, 5), DateTimeField::Day, 31, 2024, 4, 30, 10},
      {At(2024, 4, 5), DateTimeField::Day, 0, 2024, 4, 1, 10},
      {At(2024, 4, 5), DateTimeField::Hour, 24, 2024, 4, 5, 0},
  };
  for (const Case& c : cases) {
    efi::Time t = c.before;
    frontend::ApplyDateTimeField(t, c.field, c.value);
    EXPECT_EQ(t.year, c.year);
    EXPECT_EQ(t.month, c.month);
    EXPECT_EQ(t.day, c.day);
    EXPECT_EQ(t.hour, c.hour);
  }
  efi::Time t = At(2024, 4, 5, 10, 30, 30);
  frontend::ApplyDateTimeField(t, DateTimeField::Minute, 60);
  frontend::ApplyDateTimeField(t, DateTimeField::Second, 99);
  EXPECT_EQ(t.minute, 0);
  EXPECT_EQ(t.second, 0);
  EXPECT_EQ(frontend::DaysInMonth(2000, 2), 29);
  EXPECT_EQ(frontend::DaysInMonth(2100, 2), 28);
}

class DateTimeTest : public DialogBench {
 protected:
  efi::Time Clock() {
    efi::Time t{};
    EXPECT_EQ(platform::Runtime().GetTime(&t, nullptr), EFI_SUCCESS);
    return t;
  }
  // Moves the firmware clock and the loop's clock together.
  void Wait(uint64_t ms) {
    m.Advance(ms * 1000);
    clock.now += ms;
  }
  // Tab from the month field to Save.
  void ToSave() {
    for (int i = 0; i < 6; i++) script->Key(0, u'\t');
  }
};

TEST_F(DateTimeTest, MonthChangeLimitsTheDayAndSaveSetsTheClock) {
  m.SetCalendar(At(2024, 1, 31));
  script->Then([&] {
    EXPECT_TRUE(Shows(u"System Date & Time setting"));
    EXPECT_TRUE(Shows(u"2024"));
    EXPECT_TRUE(Shows(u"31"));
    Shot("date_time");
  });
  script->Type(u"2");
  script->Enter();
  script->Then([&] { EXPECT_TRUE(Shows(u"29")); });
  ToSave();
  script->Enter();
  frontend::ShowDateTimeDialog();
  efi::Time now = Clock();
  EXPECT_EQ(now.year, 2024);
  EXPECT_EQ(now.month, 2);
  EXPECT_EQ(now.day, 29);
  EXPECT_TRUE(script->empty());
}

TEST_F(DateTimeTest, TypingStopsFollowingTheClockAndCancelSetsNothing) {
  m.SetCalendar(At(2024, 6, 1, 10, 0, 0));
  script->Then([&] { Wait(2000); });
  script->Then([&] {});
  script->Type(u"3");  // the month field: the fields stop following the clock
  script->Enter();
  script->Then([&] { Wait(5000); });
  script->Then([&] {});
  ToSave();
  script->Enter();
  frontend::ShowDateTimeDialog();
  efi::Time now = Clock();
  EXPECT_EQ(now.month, 3);
  EXPECT_EQ(now.second, 2);  // what the fields showed when typing began

  m.SetCalendar(At(2024, 6, 1, 10, 0, 0));
  script->Type(u"7"), script->Enter(), script->Esc();
  frontend::ShowDateTimeDialog();
  EXPECT_EQ(Clock().month, 6);
}

efi::Status EFIAPI RefuseSetTime(efi::Time*) { return EFI_DEVICE_ERROR; }

TEST_F(DateTimeTest, AClockThatRefusesTheTimeSaysSoAndTheDialogStays) {
  m.SetCalendar(At(2024, 6, 1));
  auto& slot = const_cast<decltype(platform::Runtime().SetTime)&>(platform::Runtime().SetTime);
  auto kept = slot.pointer;
  slot.pointer = &RefuseSetTime;
  script->Type(u"3"), script->Enter();
  ToSave();
  script->Enter();
  script->Then([&] { EXPECT_TRUE(Shows(u"The date and time could not be set.")); });
  script->Enter();  // the error box
  script->Then([&] { EXPECT_TRUE(Shows(u"System Date & Time setting")); });
  script->Esc();
  frontend::ShowDateTimeDialog();
  slot.pointer = kept;
  EXPECT_EQ(Clock().month, 6);
  EXPECT_TRUE(script->empty());
}

}  // namespace
}  // namespace dialogs_test
