// The clock: its three texts from the firmware clock, a failed reading keeping the last texts, no repaint
// while the minute stays, and activation to the owner.
#include "gui/controls/display/clock_container.h"
#include "gui/toolkit/core/widget.h"
#include "tests/controls/controls_fixture.h"

namespace gui::test {
namespace {

class FirmwareClock : public RecordingServices {
 public:
  bool ReadTime(efi::Time& time) override {
    reads++;
    if (fail) return false;
    time = now;
    return true;
  }
  efi::Time now{2024, 3, 2, 9, 5, 0, 0, 0, 0, 0, 0};
  bool fail = false;
  int reads = 0;
};

class ClockTest : public ControlsSession {
 protected:
  ClockTest() { SetControlServices(&rtc); }
  CClockContainer* Make() {
    auto* clock_control = new CClockContainer(content());
    clock_control->widget()->SetPosition(10, 10);
    clock_control->widget()->SetSize(170, 60);
    clock_control->ApplyAttributes({});
    Bind(clock_control);
    Settle();
    return clock_control;
  }
  void Ticks(int n) {
    for (int i = 0; i < n; i++) {
      clock.now += kTimerTickMs;
      Passes(1);
    }
  }
  FirmwareClock rtc;
};

TEST_F(ClockTest, ShowsDateTimeAndWeekday) {
  CClockContainer* c = Make();
  EXPECT_EQ(c->DateLabel()->text(), u"03/02/2024");
  EXPECT_EQ(c->TimeLabel()->text(), u"09:05");
  EXPECT_EQ(c->WeekdayLabel()->text(), u"Saturday");
  rtc.now.minute = 6;
  Ticks(2);
  EXPECT_EQ(c->TimeLabel()->text(), u"09:06");
}

TEST_F(ClockTest, TheSameMinuteRepaintsNothingAndAFailedReadingKeepsTheTexts) {
  CClockContainer* c = Make();
  display.blits.clear();
  int reads = rtc.reads;
  Ticks(10);
  EXPECT_GE(rtc.reads - reads, 9);
  EXPECT_EQ(display.BlittedPixels(), 0u);
  rtc.fail = true;
  rtc.now.minute = 7;
  Ticks(3);
  EXPECT_EQ(c->TimeLabel()->text(), u"09:05");
  EXPECT_EQ(display.BlittedPixels(), 0u);
  // The next good reading shows the new minute.
  rtc.fail = false;
  Ticks(2);
  EXPECT_EQ(c->TimeLabel()->text(), u"09:07");
  EXPECT_GT(display.BlittedPixels(), 0u);
}

TEST_F(ClockTest, ClickAndEnterAskTheOwner) {
  CClockContainer* c = Make();
  Enter();
  pointer.Left(50, 40), pointer.Move(50, 40);
  Settle();
  EXPECT_EQ(owner.Codes(), (std::vector<uint32_t>{owner_event::kChosen, owner_event::kChosen}));
  owner.events.clear();
  c->SetOwnerValue(CControlContainer::kNoOwner);
  Enter();
  Settle();
  EXPECT_TRUE(owner.events.empty());
}

TEST_F(ClockTest, TheSettingsButtonAsksOnAClickButNotOnHover) {
  CClockContainer* c = Make();
  CPushButtonContainer* button = c->SettingsButton();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->widget()->AbsoluteX(), 10 + CClockContainer::kButtonLeft);
  int32_t x = button->widget()->AbsoluteX() + 5, y = button->widget()->AbsoluteY() + 5;
  pointer.Move(x, y);
  pointer.Move(300, 200);
  Settle();
  EXPECT_TRUE(owner.events.empty());
  pointer.Left(x, y), pointer.Move(x, y);
  Settle();
  EXPECT_EQ(owner.Codes(), std::vector<uint32_t>{owner_event::kChosen});
}

// A clock taken off its page (a rebuilt header) is never ticked again, and its timer entry is free.
TEST_F(ClockTest, ARemovedClockIsNotTickedAgain) {
  size_t before = context->timers().active();
  CClockContainer* c = Make();
  EXPECT_EQ(context->timers().active(), before + 1);
  c->widget()->RemoveFromParent();
  int reads = rtc.reads;
  Ticks(3);
  EXPECT_EQ(rtc.reads, reads);
  EXPECT_EQ(context->timers().active(), before);
}

}  // namespace
}  // namespace gui::test
