// The spinner: ticks turn it and move its frame, stopping puts it back, and the picture ids it asks for.
#include "gui/controls/display/spinner_container.h"
#include "gui/toolkit/core/widget.h"
#include "tests/controls/controls_fixture.h"

namespace gui::test {
namespace {

class SpinnerTest : public ControlsSession {
 protected:
  CSpinnerContainer* Make() {
    auto* spinner = new CSpinnerContainer(content());
    spinner->widget()->SetPosition(10, 10);
    spinner->widget()->SetSize(40, 40);
    spinner->SetSpeed(SpinnerSpeed::Fast);
    return spinner;
  }
  // Moves the clock past `n` periods of the fast speed, one pass each.
  void Periods(int n) {
    for (int i = 0; i < n; i++) {
      clock.now += CSpinnerContainer::kFastMs + 1;
      Passes(1);
    }
  }
};

TEST_F(SpinnerTest, TicksTurnAndAdvanceUntilStopped) {
  CSpinnerContainer* spinner = Make();
  std::vector<uint64_t> seen;
  spinner->SetTickCallback([&seen](uint64_t n) { seen.push_back(n); });
  spinner->SetRunning(Running::Yes);
  Passes(1);
  Periods(7);
  ASSERT_GE(spinner->ticks(), 6u);
  EXPECT_EQ(seen.back(), spinner->ticks());
  EXPECT_EQ(spinner->angle(),
            spinner->ticks() * CSpinnerContainer::kDegreesPerTick % CSpinnerContainer::kFullTurn);
  EXPECT_EQ(spinner->frame(), int32_t(spinner->ticks() % CSpinnerContainer::kFrames));
  spinner->SetRunning(Running::No);
  uint64_t stopped = seen.size();
  Periods(3);
  EXPECT_EQ(spinner->angle(), 0);
  EXPECT_EQ(seen.size(), stopped);
}

TEST_F(SpinnerTest, PictureIds) {
  CSpinnerContainer* spinner = Make();
  EXPECT_EQ(spinner->ImageId(), CSpinnerContainer::kLastFrame);
  spinner->SetSpeed(SpinnerSpeed::FastTenFrames);
  EXPECT_EQ(spinner->ImageId(), CSpinnerContainer::kLastTenFrame);
  spinner->SetStillImage(7);
  EXPECT_EQ(spinner->ImageId(), 7);
  spinner->SetTurningImage(9);
  EXPECT_EQ(spinner->ImageId(), 9);
}

}  // namespace
}  // namespace gui::test
