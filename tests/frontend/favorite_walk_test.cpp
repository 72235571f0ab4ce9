// A walk from the My Favorite tab: a favourite that links to another form opens that form's page under the
// tab; its form path starts at My Favorite and names the pages walked through, and the way back leads to
// the tab's page. Under the form's own tab the same page reads and goes back as the forms link it.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/forms/forms.h"
#include "frontend/board/favorites.h"
#include "frontend/frame.h"
#include "frontend/launch.h"
#include "frontend/my_favorite_tab.h"
#include "frontend/pages/item_values.h"
#include "gui/controls/entry/push_button_container.h"
#include "gui/toolkit/input/focus_manager.h"
#include "gui/toolkit/text/text_label.h"
#include "tests/frontend/form_page_fixture.h"

namespace {

using namespace form_page_test;

constexpr uint64_t kStartUs = 50'000, kStepUs = 200'000;
constexpr uint16_t kRootForm = 10001;

frontend::CAdvancedFrame& Frame() { return *frontend::CurrentSession()->frame(); }

// The link of form `form` whose prompt is `prompt`, as a favourite.
bool MakeFavoriteOfLink(uint16_t form, std::u16string_view prompt) {
  const engine::forms::ParsedPage* page = engine::forms::Page(PageOfForm(form));
  for (uint32_t i = 0; page && page->controls && i < page->record.control_count; i++)
    if (const engine::SetupControlRecord* q = page->controls[i];
        q && frontend::pages::PromptText(*q) == prompt) {
      frontend::board::FavoriteList& list = frontend::board::Favorites();
      list.Clear();
      return list.Add(frontend::board::FavoriteOf(*q));
    }
  return false;
}

// The form path on the back header of the page shown; empty without one.
std::u16string ShownPath() {
  const frontend::GuiItemNode* back = Shown() ? Shown()->back_button() : nullptr;
  auto* button = ControlOf<gui::CPushButtonContainer>(back);
  return button ? button->label()->text() : std::u16string();
}

int ShownForm() {
  const engine::forms::ParsedPage* page = engine::forms::Page(Frame().shown_page());
  return page ? int(page->record.form_id) : -1;
}

// Enter on the row of the page shown whose prompt is `prompt`.
void EnterRow(Bench& bench, std::u16string_view prompt) {
  ASSERT_TRUE(Shown()->FocusRow(RowOf(*Shown(), prompt)));
  bench.m.PressKey(0, u'\r');
}

// Enter on the back header's button.
void EnterBack(Bench& bench) {
  ASSERT_TRUE(Shown()->back_button());
  frontend::CurrentSession()->gui().focus().SetFocus(NodeWidget(Shown()->back_button()));
  bench.m.PressKey(0, u'\r');
}

struct Seen {
  int form = 0;
  std::u16string path;
};
Seen Look() { return {ShownForm(), ShownPath()}; }

// A favourite link into Advanced's Network Configuration: in and out by Esc, in again, to Advanced's own tab
// and back to My Favorite, out by the back header.
TEST(FavoriteWalk, AFavouriteLinkOpensItsPageUnderMyFavoriteAndComesBackThere) {
  Bench bench;
  Seen in, out, under_advanced, advanced_back, in_again, back_out;
  bool made = false;
  uint64_t t = kStartUs;
  bench.m.Schedule(t, [&] {
    made = MakeFavoriteOfLink(kAdvancedForm, u"Network Configuration");
    ASSERT_TRUE(Frame().SelectFormTab(frontend::kMyFavoriteForm));
  });
  bench.m.Schedule(t += kStepUs, [&] { EnterRow(bench, u"Network Configuration"); });
  bench.m.Schedule(t += kStepUs, [&] {
    in = Look();
    bench.m.PressKey(efi::scan::kEsc);
  });
  bench.m.Schedule(t += kStepUs, [&] {
    out = Look();
    EnterRow(bench, u"Network Configuration");
  });
  // The same page under its own tab, then back under My Favorite where the walk was left.
  bench.m.Schedule(t += kStepUs, [&] {
    ASSERT_TRUE(Frame().SelectFormTab(kAdvancedForm));
    EnterRow(bench, u"Network Configuration");
  });
  bench.m.Schedule(t += kStepUs, [&] {
    under_advanced = Look();
    bench.m.PressKey(efi::scan::kEsc);
  });
  bench.m.Schedule(t += kStepUs, [&] {
    advanced_back = Look();
    ASSERT_TRUE(Frame().SelectFormTab(frontend::kMyFavoriteForm));
  });
  bench.m.Schedule(t += kStepUs, [&] {
    in_again = Look();
    EnterBack(bench);
  });
  bench.m.Schedule(t + kStepUs, [&] {
    back_out = Look();
    frontend::CurrentSession()->gui().application().Quit();
  });
  host::Outcome outcome = bench.m.Run([] { return frontend::LaunchGraphicalSetup(nullptr, nullptr); });
  frontend::board::Favorites().Release();
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  ASSERT_TRUE(made);
  EXPECT_EQ(in.form, kNetworkForm);
  EXPECT_EQ(in.path, u"My Favorite\\Network Configuration");
  EXPECT_EQ(out.form, frontend::kMyFavoriteForm) << "Esc left the walk for the page's own parent";
  EXPECT_EQ(under_advanced.form, kNetworkForm);
  EXPECT_EQ(under_advanced.path, u"Advanced\\Network Configuration");
  EXPECT_EQ(advanced_back.form, kAdvancedForm);
  EXPECT_EQ(in_again.form, kNetworkForm) << "the tab forgot the page last walked into";
  EXPECT_EQ(in_again.path, u"My Favorite\\Network Configuration");
  EXPECT_EQ(back_out.form, frontend::kMyFavoriteForm) << "the back header left the walk";
}

// Two pages deep (a favourite link to the Advanced tab's own form, then its Network Configuration): the path
// names both steps below My Favorite, and each way back climbs one step of the walk.
TEST(FavoriteWalk, EachStepOfALongerWalkShowsInThePathAndGoesBackOneStep) {
  Bench bench;
  Seen first, second, back_one, back_two;
  bool made = false;
  uint64_t t = kStartUs;
  bench.m.Schedule(t, [&] {
    made = MakeFavoriteOfLink(kRootForm, u"Advanced");
    ASSERT_TRUE(Frame().SelectFormTab(frontend::kMyFavoriteForm));
  });
  bench.m.Schedule(t += kStepUs, [&] { EnterRow(bench, u"Advanced"); });
  bench.m.Schedule(t += kStepUs, [&] {
    first = Look();
    EnterRow(bench, u"Network Configuration");
  });
  bench.m.Schedule(t += kStepUs, [&] {
    second = Look();
    bench.m.PressKey(efi::scan::kEsc);
  });
  bench.m.Schedule(t += kStepUs, [&] {
    back_one = Look();
    bench.m.PressKey(efi::scan::kEsc);
  });
  bench.m.Schedule(t + kStepUs, [&] {
    back_two = Look();
    frontend::CurrentSession()->gui().application().Quit();
  });
  host::Outcome outcome = bench.m.Run([] { return frontend::LaunchGraphicalSetup(nullptr, nullptr); });
  frontend::board::Favorites().Release();
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  ASSERT_TRUE(made);
  EXPECT_EQ(first.form, kAdvancedForm);
  EXPECT_EQ(first.path, u"My Favorite");
  EXPECT_EQ(second.form, kNetworkForm);
  EXPECT_EQ(second.path, u"My Favorite\\Network Configuration");
  EXPECT_EQ(back_one.form, kAdvancedForm);
  EXPECT_EQ(back_one.path, u"My Favorite");
  EXPECT_EQ(back_two.form, frontend::kMyFavoriteForm);
}

}  // namespace
