// What F10 lists: a one-of, a number and a checkbox changed in the cache, each with its old and new text
// (a one-of's texts are strings of its own form set's package).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/vars/cache.h"
#include "frontend/launch.h"
#include "frontend/screens/change_log.h"
#include "frontend/session.h"
#include "tests/frontend/bench.h"

namespace {

// Offsets in "Setup" and variable ids of the board's Boot form.
constexpr uint32_t kSetupVariable = 0, kTimeoutVariable = 2, kFastBoot = 0xC8, kNumLock = 0xCA;

TEST(FrontEndChangeList, AOneOfANumberAndACheckboxAreListed) {
  frontend::test::Bench bench;
  std::vector<std::u16string> lines;
  bench.m.Schedule(50'000, [&] {
    const uint8_t off = 0, on = 1;
    const uint16_t wait = 3;
    EXPECT_EQ(engine::SetCachedVariableBytes(kSetupVariable, kNumLock, 1, &off), EFI_SUCCESS);
    EXPECT_EQ(engine::SetCachedVariableBytes(kSetupVariable, kFastBoot, 1, &on), EFI_SUCCESS);
    EXPECT_EQ(engine::SetCachedVariableBytes(kTimeoutVariable, 0, 2, &wait), EFI_SUCCESS);
    lines = frontend::BuildChangeLog().lines;
    frontend::CurrentSession()->gui().application().Quit();
  });
  host::Outcome outcome = bench.m.Run([] { return frontend::LaunchGraphicalSetup(nullptr, nullptr); });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_EQ(lines, (std::vector<std::u16string>{u"Setup Key Wait (seconds) [10]->[3]",
                                                u"Fast Boot [Disabled]->[Enabled]",
                                                u"Num Lock at Boot [On]->[Off]"}));
}

}  // namespace
