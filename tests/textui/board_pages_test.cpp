// The board's pages as a setup session rearranges them at its start.
#include "boot/post/setup_pages.h"
#include "tests/textui/board_forms.h"

namespace textui_test {
namespace {

using BoardPages = SetupScreenTest;

TEST_F(BoardPages, MainFormsBecomeTopLevelAndTheTopFormStopsBeingATopItem) {
  constexpr uint16_t kTopForm = 10001, kMain = 10004, kBoot = 10015, kExit = 10018, kSecurity = 10016,
                     kLegacyPriorities = 10019, kCpu = 10100;
  auto page = [&](uint16_t form) -> engine::SetupPageRecord& {
    return engine::forms::Page(PageOf(form))->record;
  };
  for (uint16_t form : {kTopForm, kMain, kBoot, kExit, kSecurity, kLegacyPriorities, kCpu})
    ASSERT_NE(PageOf(form), 0u) << form;
  uint16_t security_parent = page(kSecurity).parent_page, cpu_parent = page(kCpu).parent_page;
  ASSERT_NE(page(kMain).parent_page, 0);
  page(kTopForm).flags |= engine::page_flag::kFormsetTop;
  uint32_t legacy_flags = page(kLegacyPriorities).flags | engine::page_flag::kFormsetTop;
  page(kLegacyPriorities).flags = legacy_flags;

  boot::AdjustSecureBootPages();
  // Also as their own parents, which a driver's update resolves the page tree from again.
  for (uint16_t form : {kMain, kBoot, kExit}) {
    EXPECT_EQ(page(form).parent_page, 0) << form;
    EXPECT_EQ(engine::forms::Page(PageOf(form))->own_parent, 0) << form;
  }
  // Forms that no list names stay where their form set put them.
  EXPECT_EQ(page(kSecurity).parent_page, security_parent);
  EXPECT_EQ(page(kCpu).parent_page, cpu_parent);
  for (uint16_t form : {kTopForm, kLegacyPriorities}) {
    EXPECT_FALSE(page(form).flags & engine::page_flag::kFormsetTop) << form;
    EXPECT_TRUE(page(form).flags & engine::page_flag::kNotTopLevel) << form;
  }
  EXPECT_EQ(page(kLegacyPriorities).flags,
            (legacy_flags & ~engine::page_flag::kFormsetTop) | engine::page_flag::kNotTopLevel);
}

}  // namespace
}  // namespace textui_test
