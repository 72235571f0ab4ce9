// The frame keeps the form page of every tab once shown: a tab shown again is the same page with the same
// widgets and the control that had the focus; only the page shown takes part in the focus chain. The user's
// change of form slides the new page in while the board's "Setup" byte 450 is 0.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/hii/strings.h"
#include "frontend/board/board_variables.h"
#include "frontend/frame.h"
#include "frontend/launch.h"
#include "gui/toolkit/app/gui_application.h"
#include "gui/toolkit/input/focus_manager.h"
#include "gui/toolkit/render/compositor.h"
#include "tests/frontend/form_page_fixture.h"

namespace {

// The widget a node's container made (null without one).
gui::CWidget* WidgetOf(const frontend::GuiItemNode* node) {
  gui::CContainer* container = node ? node->container.get() : nullptr;
  return container ? container->widget() : nullptr;
}

using namespace form_page_test;

constexpr uint64_t kStartUs = 50'000, kKeyGapUs = 50'000;
// Past the slide's 400 ms.
constexpr uint64_t kAfterSlideUs = 600'000;

frontend::CAdvancedFrame& Frame() { return *frontend::CurrentSession()->frame(); }
// Runs a session that does `last` at `at` and then leaves (Esc on a tab's page).
host::Outcome SessionUntil(Bench& bench, uint64_t at, std::function<void()> last) {
  bench.m.Schedule(at, [&bench, last] {
    last();
    bench.m.PressKey(efi::scan::kEsc);
  });
  return bench.m.Run([] { return frontend::LaunchGraphicalSetup(nullptr, nullptr); });
}

// The user's choice of the tab after or before the one shown (as a click on it).
void NextTab() { Frame().SelectTab((Frame().current_tab() + 1) % Frame().tab_count()); }
void PreviousTab() {
  Frame().SelectTab((Frame().current_tab() + Frame().tab_count() - 1) % Frame().tab_count());
}

// No widget of the focus chain lies inside `hidden` (a page out of sight).
bool ChainOutside(const gui::CWidget* hidden) {
  gui::CFocusManager& focus = frontend::CurrentSession()->gui().focus();
  for (size_t i = 0; i < focus.size(); i++)
    if (const gui::CWidget* w = focus.At(i); w && hidden && w->IsInside(hidden)) return false;
  return true;
}

// The first row below the top one that takes the focus.
size_t SecondFocusableRow(CFormPage& page) {
  for (size_t row = 1; row < page.row_count(); row++)
    if (page.FocusRow(row)) return row;
  return 0;
}

TEST(FramePages, ATabShownAgainIsItsKeptPageWithTheControlThatHadTheFocus) {
  Bench bench;
  size_t row = 0, row_after = 0, kept = 0, kept_at_start = 0;
  CFormPage* page = nullptr;
  gui::CWeakPtr<gui::CWidget> row_widget, focused, other_page;
  bool same_page = false, same_focus = false, chain_away = false, chain_back = false, hidden_away = false;
  uint64_t t = kStartUs;
  bench.m.Schedule(t, [&] {
    page = Shown();
    kept_at_start = Frame().kept_page_count();
    row = SecondFocusableRow(*page);
    row_widget = WidgetOf(page->row_node(row));
    focused = frontend::CurrentSession()->gui().focus().current();
    NextTab();
  });
  bench.m.Schedule(t += kAfterSlideUs, [&] {
    chain_away = row_widget && ChainOutside(page->root_widget());
    other_page = Shown()->root_widget();
    hidden_away = row_widget && !page->root_widget()->visible() && Shown() != page;
    PreviousTab();
  });
  host::Outcome outcome = SessionUntil(bench, t += kKeyGapUs, [&] {
    same_page = Shown() == page && row_widget && row_widget.get() == WidgetOf(Shown()->row_node(row));
    same_focus = focused && frontend::CurrentSession()->gui().focus().current() == focused.get();
    row_after = Frame().focused_row();
    chain_back = other_page && ChainOutside(other_page.get());
    kept = Frame().kept_page_count();
  });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  ASSERT_GT(row, 0u);
  EXPECT_TRUE(hidden_away) << "the page left was not kept hidden";
  EXPECT_TRUE(same_page) << "the tab's page was built anew";
  EXPECT_TRUE(same_focus);
  EXPECT_EQ(row_after, row);
  EXPECT_TRUE(chain_away) << "a hidden page's controls are in the focus chain";
  EXPECT_TRUE(chain_back);
  EXPECT_EQ(kept, kept_at_start) << "a page was built for a tab visited";
}

// The pages of the forms the user reaches first are built with the frame, hidden: the first visit of such a
// tab shows the page built then, and no other page is in sight or in the focus chain meanwhile.
TEST(FramePages, TheFirstFormsAreBuiltAheadAndTheirFirstVisitShowsThatPage) {
  Bench bench;
  CFormPage *ahead = nullptr, *shown_then = nullptr;
  size_t kept_at_start = 0;
  bool hidden_ahead = false, chain_outside = false, others_kept = false;
  bench.m.Schedule(kStartUs, [&] {
    kept_at_start = Frame().kept_page_count();
    others_kept = Frame().kept_page(PageOfForm(kMainForm)) && Frame().kept_page(PageOfForm(kBootForm));
    ahead = Frame().kept_page(PageOfForm(kOverclockingForm));
    hidden_ahead = ahead && !ahead->root_widget()->visible();
    chain_outside = ahead && ChainOutside(ahead->root_widget());
    ASSERT_TRUE(Frame().SelectFormTab(kOverclockingForm));
  });
  host::Outcome outcome = SessionUntil(bench, kStartUs + kAfterSlideUs, [&] { shown_then = Shown(); });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  // The board's root form, the start form and the tabs' forms of the board's form set.
  EXPECT_GE(kept_at_start, 8u);
  ASSERT_NE(ahead, nullptr);
  EXPECT_TRUE(hidden_ahead);
  EXPECT_TRUE(chain_outside) << "a page built ahead is in the focus chain";
  EXPECT_EQ(shown_then, ahead) << "the tab's first visit built its page again";
  EXPECT_TRUE(others_kept);
}

// What a hidden page shows is read again when it is shown: a value changed elsewhere meanwhile is there.
TEST(FramePages, AKeptPageShowsWhatChangedWhileItWasAway) {
  Bench bench;
  uint64_t before = 0, shown = 0;
  size_t row = 0;
  uint64_t t = kStartUs;
  bench.m.Schedule(t, [&] {
    ASSERT_TRUE(Frame().SelectFormTab(kBootForm));
    row = RowOf(*Shown(), u"Fast Boot");
    before = CachedNumber(QuestionOf(*Shown(), row));
  });
  bench.m.Schedule(t += kKeyGapUs, [&] { NextTab(); });
  bench.m.Schedule(t += kAfterSlideUs, [&] {
    // Loading the defaults or another screen may change a value of a page out of sight.
    const engine::SetupControlRecord& q = QuestionOf(*Frame().kept_page(PageOfForm(kBootForm)), row);
    uint8_t flipped = before ? 0 : 1;
    ASSERT_EQ(
        engine::SetCachedVariableBytes(q.variable_id, engine::forms::GetQuestionOffset(&q), 1, &flipped),
        EFI_SUCCESS);
    PreviousTab();
  });
  host::Outcome outcome = SessionUntil(bench, t += kKeyGapUs, [&] {
    auto* toggle = ControlOf<gui::CToggleSwitchContainer>(Shown()->value_node(row));
    shown = toggle ? toggle->on() : 2;
  });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_EQ(shown, before ? 0u : 1u);
}

// A switch's captions follow the language shown, as every other text of the page does.
TEST(FramePages, TheSwitchesCaptionsAreInTheLanguageShown) {
  struct Case {
    const char* code;
    std::u16string fast_boot, on, off;
  };
  const Case cases[] = {{"en-US", u"Fast Boot", u"On", u"Off"},
                        {"fr-FR", u"Démarrage rapide", u"Oui", u"Non"},
                        {"ja-JP", u"高速ブート", u"有効", u"無効"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Bench bench;
    std::string_view code = c.code;
    std::vector<uint8_t> stored(code.begin(), code.end());
    stored.push_back(0);
    bench.m.SetVariable(u"PlatformLang", efi::kGlobalVariableGuid, stored);
    engine::SetCurrentLanguage(c.code);
    std::u16string on, off;
    host::Outcome outcome = SessionUntil(bench, kStartUs, [&] {
      ASSERT_TRUE(Frame().SelectFormTab(kBootForm));
      size_t row = RowOf(*Shown(), c.fast_boot);
      if (frontend::pages::PromptText(QuestionOf(*Shown(), row)) != c.fast_boot) return;  // not found
      if (auto* toggle = ControlOf<gui::CToggleSwitchContainer>(Shown()->value_node(row))) {
        on = toggle->LeftCaption()->text();
        off = toggle->RightCaption()->text();
      }
    });
    engine::SetCurrentLanguage("en-US");
    ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
    EXPECT_EQ(on, c.on);
    EXPECT_EQ(off, c.off);
  }
}

struct SlideCase {
  const char* name;
  uint8_t byte_450;
  bool slides;
};
class FramePageSlide : public ::testing::TestWithParam<SlideCase> {};

TEST_P(FramePageSlide, TheUsersTabChangeSlidesThePageInWhenTheBoardAsks) {
  Bench bench;
  bool sliding_right = false, sliding_by_code = true, sliding_after = true, placed = false, moved = false,
       pressed_placed = false;
  int32_t rest = 0;
  uint64_t t = kStartUs;
  bench.m.Schedule(t, [&] {
    frontend::board::CachedVariable setup =
        frontend::board::FindCachedVariable(u"Setup", frontend::board::kSetupVariableGuid);
    ASSERT_TRUE(setup.Holds(frontend::board::kPageSlideOffset + 1));
    setup.data[frontend::board::kPageSlideOffset] = GetParam().byte_450;
    rest = Shown()->root_widget()->left();
    NextTab();
  });
  bench.m.Schedule(t += kKeyGapUs, [&] {
    sliding_right = Frame().page_sliding();
    moved = Shown()->root_widget()->left() > rest;
    EXPECT_TRUE(bench.m.SavePng(std::string("frontend/frame_slide_") + GetParam().name + ".png"));
  });
  bench.m.Schedule(t += kAfterSlideUs, [&] {
    sliding_after = Frame().page_sliding();
    placed = Shown()->root_widget()->left() == rest;
    // The program's own choice of a tab (the tree map, a driver's form) shows it at once.
    ASSERT_TRUE(Frame().SelectFormTab(kBootForm));
    sliding_by_code = Frame().page_sliding();
  });
  // A press during a slide puts the page in its place at once.
  bench.m.Schedule(t += kKeyGapUs, [&] {
    NextTab();
    Frame().OnLeftPress(0, 0);
    pressed_placed = !Frame().page_sliding() && Shown()->root_widget()->left() == rest;
  });
  host::Outcome outcome = SessionUntil(bench, t += kKeyGapUs, [] {});
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_EQ(sliding_right, GetParam().slides);
  EXPECT_EQ(moved, GetParam().slides);
  EXPECT_FALSE(sliding_after);
  EXPECT_TRUE(placed);
  EXPECT_FALSE(sliding_by_code);
  EXPECT_TRUE(pressed_placed);
}

// Tabs chosen one after another faster than a page slides: at the end only the last one's page is in sight,
// at its place.
TEST(FramePages, TabsChosenDuringASlideLeaveOnlyTheLastPageInSight) {
  Bench bench;
  std::vector<gui::CWeakPtr<gui::CWidget>> roots;
  int32_t rest = 0;
  bool placed = false, others_hidden = true, last_shown = false;
  uint64_t t = kStartUs;
  bench.m.Schedule(t, [&] {
    rest = Shown()->root_widget()->left();
    roots.emplace_back(Shown()->root_widget());
    NextTab();
  });
  for (int i = 0; i < 3; i++)
    bench.m.Schedule(t += kKeyGapUs, [&] {
      roots.emplace_back(Shown()->root_widget());
      NextTab();
    });
  host::Outcome outcome = SessionUntil(bench, t += kAfterSlideUs, [&] {
    gui::CWidget* last = Shown()->root_widget();
    EXPECT_TRUE(bench.m.SavePng("frontend/frame_tabs_after_slides.png"));
    placed = last->left() == rest;
    last_shown = last->visible();
    for (auto& root : roots)
      if (root && root.get() != last && root->visible()) others_hidden = false;
  });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_TRUE(placed);
  EXPECT_TRUE(last_shown);
  EXPECT_TRUE(others_hidden);
}

// What the screen shows once a slide is over is the page at its place: the pixels sent last are those of a
// whole new composition of the screen.
TEST(FramePages, TheScreenAfterASlideIsThePageAtItsPlace) {
  Bench bench;
  std::vector<efi::BltPixel> after_slide, composed_anew;
  auto grab = [&](std::vector<efi::BltPixel>& out) {
    const frontend::ScreenGeometry& g = frontend::CurrentSession()->geometry();
    for (int32_t y = 0; y < g.Y(768); y++)
      for (int32_t x = 0; x < g.X(1024); x++) out.push_back(bench.m.Pixel(uint32_t(x), uint32_t(y)));
  };
  uint64_t t = kStartUs;
  bench.m.Schedule(t, [&] { NextTab(); });
  bench.m.Schedule(t += kAfterSlideUs, [&] {
    ASSERT_FALSE(Frame().page_sliding());
    grab(after_slide);
    gui::CGuiContext& gui = frontend::CurrentSession()->gui();
    gui.compositor().InvalidateArea(gui::Rect::At(0, 0, 1 << 14, 1 << 14));
    gui.application().RunPaintPass();
    grab(composed_anew);
  });
  host::Outcome outcome = SessionUntil(bench, t += kKeyGapUs, [] {});
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  ASSERT_EQ(after_slide.size(), composed_anew.size());
  size_t differ = 0;
  for (size_t i = 0; i < after_slide.size(); i++)
    differ += std::memcmp(&after_slide[i], &composed_anew[i], sizeof(efi::BltPixel)) != 0;
  EXPECT_EQ(differ, 0u);
}

INSTANTIATE_TEST_SUITE_P(Byte450, FramePageSlide,
                         ::testing::Values(SlideCase{"Zero", 0, true}, SlideCase{"Set", 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
