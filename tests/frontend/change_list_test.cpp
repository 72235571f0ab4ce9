// What F10 lists: a one-of, a number and a checkbox changed in the cache, each with its old and new text
// (a one-of's texts are strings of its own form set's package).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/forms/forms.h"
#include "engine/vars/cache.h"
#include "frontend/launch.h"
#include "frontend/pages/item_values.h"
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
    // A sensor reading that moved is no change of the user's.
    const engine::SetupControlRecord* reading = nullptr;
    for (uint32_t p = 0; p < engine::forms::PageCount() && !reading; p++)
      if (const engine::forms::ParsedPage* page = engine::forms::Page(p); page && page->controls)
        for (uint32_t c = 0; c < page->record.control_count && !reading; c++)
          if (page->controls[c] && frontend::pages::PromptText(*page->controls[c]) == u"CPU Temperature (°C)")
            reading = page->controls[c];
    ASSERT_NE(reading, nullptr);
    const uint16_t hotter = 99;
    EXPECT_EQ(engine::SetCachedVariableBytesQuiet(
                  reading->variable_id, engine::forms::GetQuestionOffset(reading), sizeof hotter, &hotter),
              EFI_SUCCESS);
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
