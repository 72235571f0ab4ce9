// The driver's pool over one whole setup session on the host machine, as a user has one: the session starts
// on the board's served forms, every tab is walked (each page built when it is first shown), a few sub-pages
// are opened, the one-page view comes and goes, Fast Boot is switched with Enter, and F10's OK saves and
// resets. Printed: the highest pool use of the session, and what was in use before it started.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "engine/save/services.h"
#include "frontend/launch.h"
#include "frontend/screens/board_screens.h"
#include "frontend/screens/exit_actions.h"
#include "refboard/hwmonitor/hw_monitor.h"
#include "tests/frontend/form_page_fixture.h"

namespace {

using namespace form_page_test;

// The peak measured on this road was 583,103 bytes; the mark leaves half as much again (1.5 times) for growth
// before it fails. The host counts the driver's own pool and pages; the graphics kit's C heap, which is pool
// in firmware too, is the host process's heap here and not in the figure.
constexpr size_t kPeakMeasured = 583'103, kPeakMark = kPeakMeasured * 3 / 2;
constexpr uint64_t kStartUs = 50'000, kKeyGapUs = 40'000, kSettleUs = 100'000;
constexpr size_t kTabs = 9;
constexpr uint16_t kSubPages[] = {kCpuForm, kNetworkForm, kMonitorForm};

size_t KB(size_t bytes) { return bytes / 1024; }

TEST(SessionBench, PeakPoolOverAWholeSession) {
  Bench bench;
  ASSERT_EQ(
      bench.m.Run([&] { return board::StartHwMonitor(bench.m.driver_image(), bench.m.table()); }).status,
      EFI_SUCCESS);
  engine::SaveServices save;
  save.question_width = [](const engine::SetupControlRecord& c) {
    return uint32_t(engine::forms::GetControlValueWidth(&c));
  };
  save.question_offset = [](const engine::SetupControlRecord& c) {
    return uint32_t(engine::forms::GetQuestionOffset(&c));
  };
  save.show_save_and_reset_dialog = &frontend::ShowSaveAndResetDialog;
  engine::BindSaveServices(save);

  uint64_t t = kStartUs;
  auto key = [&](uint16_t scan, char16_t character = 0) {
    bench.m.Schedule(t, [&bench, scan, character] { bench.m.PressKey(scan, character); });
    t += kKeyGapUs;
  };
  // From the start form's tab round to the one before it: each tab once.
  std::set<size_t> tabs_shown;
  auto note_tab = [&] { tabs_shown.insert(frontend::CurrentSession()->frame()->current_tab()); };
  bench.m.Schedule(t - 1, note_tab);
  for (size_t i = 1; i < kTabs; i++) {
    key(efi::scan::kRight);
    bench.m.Schedule(t - 1, note_tab);
  }
  for (uint16_t form : kSubPages) {
    bench.m.Schedule(t, [form] { frontend::CurrentSession()->frame()->OpenLinkedPage(PageOfForm(form)); });
    t += kSettleUs;
  }
  key(efi::scan::kF7);
  t += kSettleUs;
  bool view_shown = false;
  bench.m.Schedule(
      t, [&] { view_shown = frontend::CurrentSession()->board_screens()->one_page_view().shown(); });
  key(efi::scan::kF7);
  t += kSettleUs;
  uint64_t fast_boot_before = 0, fast_boot_after = 0;
  bench.m.Schedule(t, [&] {
    frontend::CurrentSession()->frame()->OpenLinkedPage(PageOfForm(kBootForm));
    Shown()->FocusRow(RowOf(*Shown(), u"Fast Boot"));
    fast_boot_before = CachedNumber(QuestionOf(*Shown(), RowOf(*Shown(), u"Fast Boot")));
  });
  t += kSettleUs;
  key(0, u'\r');
  bench.m.Schedule(
      t, [&] { fast_boot_after = CachedNumber(QuestionOf(*Shown(), RowOf(*Shown(), u"Fast Boot"))); });
  t += kSettleUs;
  key(efi::scan::kF10);
  t += kSettleUs;
  key(0, u'\r');  // OK: save and reset

  size_t before = bench.m.PoolInUse();
  bench.m.ResetPeak();
  host::Outcome outcome = bench.m.Run([] { return frontend::LaunchGraphicalSetup(nullptr, nullptr); });
  size_t peak = bench.m.PeakPoolInUse();
  EXPECT_EQ(outcome.kind, host::Outcome::Kind::Reset) << "the session did not end in the save's reset";
  EXPECT_EQ(tabs_shown.size(), kTabs) << "not every tab was shown";
  EXPECT_TRUE(view_shown) << "F7 did not show the one-page view";
  EXPECT_NE(fast_boot_after, fast_boot_before) << "Enter did not switch Fast Boot";
  std::printf(
      "whole setup session: peak pool %zu bytes (%zu KB), %zu bytes (%zu KB) in use before it (mark %zu "
      "KB)\n",
      peak, KB(peak), before, KB(before), KB(kPeakMark));
  EXPECT_LE(peak, kPeakMark) << "the session's peak pool passed its mark";
}

}  // namespace

int main(int argc, char** argv) {
  // The board modules' debug lines go to a file beside the figures rather than between them.
  if (!std::freopen("session_bench.log", "w", stderr)) std::printf("debug lines stay on standard error\n");
  // Only the figure, and a failure when there is one.
  GTEST_FLAG_SET(brief, true);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
