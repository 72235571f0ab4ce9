// Keys under a popup over the board's own pages: the popup takes them all, and the page behind it hears none
// of them, as the Advanced mode hears none under a popup. Every key listener hears each key, the pages before
// any popup, so an Esc that closes the popup must not close (or leave) the page as well.
#include <gtest/gtest.h>

#include "frontend/hot_keys.h"
#include "frontend/launch.h"
#include "frontend/screens/board_screens.h"
#include "frontend/screens/dialogs.h"
#include "frontend/session.h"
#include "gui/controls/display/clock_container.h"
#include "platform/uefi/simple_text.h"
#include "tests/frontend/bench.h"
#include "tests/host/machine.h"

namespace {

using frontend::test::Bench;
using frontend::test::FakePointer;

// Long enough after a key for a page to come up, or for a box that a stray Esc opened.
constexpr uint64_t kSettleUs = 200'000, kBoxSettleUs = 400'000;

frontend::CBoardScreens& Screens() { return *frontend::CurrentSession()->board_screens(); }

// A popup over the one-page view takes the Esc that closes it: the view behind must not take the same key and
// ask to leave setup. The popup is the date and time dialog, opened by a click on the view's clock.
TEST(BoardPagePopups, EscOverTheOnePageViewsDateDialogClosesOnlyTheDialog) {
  Bench bench;
  bool view_shown = false, popup_up = false, popup_gone = false, view_kept = false;
  bench.m.Schedule(50'000, [&] { bench.m.PressKey(efi::scan::kF7); });
  bench.m.Schedule(250'000, [&] {
    frontend::COnePageView& view = Screens().one_page_view();
    view_shown = view.shown();
    const gui::CWidget* clock = view.clock()->widget();
    FakePointer::x = clock->AbsoluteX() + clock->width() / 2;
    FakePointer::y = clock->AbsoluteY() + clock->height() / 2;
  });
  bench.m.Schedule(270'000, [] { FakePointer::event = efi::PointerEvent::kLeftHeld; });
  bench.m.Schedule(290'000, [] { FakePointer::event = efi::PointerEvent::kMove; });
  bench.m.Schedule(450'000, [&] {
    popup_up = frontend::ModalDialogActive();
    bench.m.PressKey(efi::scan::kEsc);
  });
  bench.m.Schedule(450'000 + kBoxSettleUs, [&] {
    popup_gone = !frontend::ModalDialogActive();
    view_kept = Screens().one_page_view().shown();
    frontend::CurrentSession()->gui().application().Quit();
  });
  // Not the bench's session, which presses Esc of its own while the dialog is up.
  host::Outcome outcome = bench.m.Run([] { return frontend::LaunchGraphicalSetup(nullptr, nullptr); });
  FakePointer::x = FakePointer::y = 10;
  frontend::BindHotKeyScreens({});
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_TRUE(view_shown);
  EXPECT_TRUE(popup_up);
  EXPECT_TRUE(popup_gone);
  EXPECT_TRUE(view_kept);
}

// The same on each board page, with the box that F12 puts up when there is no USB drive to save to.
struct PageCase {
  const char* name;
  uint16_t key;
  bool (*shown)();
};
const PageCase kPages[] = {
    {"one-page view", efi::scan::kF7, [] { return Screens().one_page_view().shown(); }},
    {"fan page", efi::scan::kF6, [] { return Screens().ventra_page().shown(); }},
    {"tree map", efi::scan::kF3, [] { return Screens().tree_map_page().shown(); }},
};

TEST(BoardPagePopups, EscOverTheCaptureBoxOnEachPageClosesOnlyTheBox) {
  for (const PageCase& page : kPages) {
    SCOPED_TRACE(page.name);
    Bench bench;
    bool page_shown = false, box_up = false, box_gone = false, page_kept = false;
    uint64_t at = 50'000;
    bench.m.Schedule(at, [&] { bench.m.PressKey(page.key); });
    bench.m.Schedule(at += kSettleUs, [&] {
      page_shown = page.shown();
      bench.m.PressKey(efi::scan::kF12);
    });
    bench.m.Schedule(at += kSettleUs, [&] {
      box_up = frontend::ModalDialogActive();
      bench.m.PressKey(efi::scan::kEsc);
    });
    bench.m.Schedule(at += kBoxSettleUs, [&] {
      box_gone = !frontend::ModalDialogActive();
      page_kept = page.shown();
      frontend::CurrentSession()->gui().application().Quit();
    });
    host::Outcome outcome = bench.m.Run([] { return frontend::LaunchGraphicalSetup(nullptr, nullptr); });
    frontend::BindHotKeyScreens({});
    ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
    EXPECT_TRUE(page_shown);
    EXPECT_TRUE(box_up);
    EXPECT_TRUE(box_gone);
    EXPECT_TRUE(page_kept);
  }
}

}  // namespace
