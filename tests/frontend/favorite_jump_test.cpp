// From the tree map to a favourite's question: F4 on the favourite leaves the tree map, and the Advanced mode
// shows the question's page under its tab with the question's row focused.
#include <gtest/gtest.h>

#include "engine/forms/forms.h"
#include "frontend/board/favorites.h"
#include "frontend/board/tree_map_walk.h"
#include "frontend/frame.h"
#include "frontend/launch.h"
#include "frontend/screens/board_screens.h"
#include "frontend/session.h"
#include "frontend/tree/item_tree.h"
#include "platform/uefi/simple_text.h"
#include "tests/frontend/bench.h"
#include "tests/host/machine.h"

namespace {

using frontend::test::Bench;
using frontend::test::Forms;

constexpr uint64_t kSettleUs = 200'000;
constexpr uint16_t kMyFavoriteForm = 10003;

// A question on a page opened from a tab (not a tab's own page), so that the way there passes a link.
const engine::SetupControlRecord* QuestionOnASubPage(const frontend::CAdvancedFrame& frame) {
  for (uint32_t p = 1; p < engine::forms::PageCount(); p++) {
    const engine::forms::ParsedPage* page = engine::forms::Page(p);
    if (!page || !page->controls || !page->record.parent_page || page->record.form_id == kMyFavoriteForm)
      continue;
    bool is_tab = false;
    for (size_t t = 0; t < frame.tab_count(); t++) is_tab = is_tab || frame.tab_page(t) == p;
    if (is_tab) continue;
    for (uint32_t i = 0; i < page->record.control_count; i++) {
      const engine::SetupControlRecord* c = page->controls[i];
      // A list question stands for rows of its own and is never a favourite.
      if (c && !frontend::board::IsListQuestion(*c) &&
          engine::forms::ControlType(c->control_type & engine::forms::kControlTypeMask) ==
              engine::forms::ControlType::OneOf)
        return c;
    }
  }
  return nullptr;
}

TEST(FavoriteJump, F4OnAFavouriteShowsItsQuestionInTheAdvancedMode) {
  Bench bench({}, true, Forms::Served);
  frontend::board::FavoriteQuestion wanted{};
  bool found = false, map_shown = false, map_gone = false, page_shown = false, row_focused = false;
  uint64_t at = 50'000;
  bench.m.Schedule(at, [&] {
    frontend::CFrontEndSession& session = *frontend::CurrentSession();
    const engine::SetupControlRecord* question = QuestionOnASubPage(*session.frame());
    if (question) {
      frontend::board::FavoriteList& list = frontend::board::Favorites();
      list.Clear();
      list.Add(frontend::board::FavoriteOf(*question));
      found = frontend::board::FindFavoriteQuestion(list.at(0), &wanted);
    }
    bench.m.PressKey(efi::scan::kF3);
  });
  bench.m.Schedule(at += kSettleUs, [&] {
    frontend::CTreeMapPage& map = frontend::CurrentSession()->board_screens()->tree_map_page();
    map_shown = map.shown();
    map.FocusColumn(frontend::CTreeMapPage::Column::kFavorites);
    EXPECT_TRUE(bench.m.SavePng("frontend/tree_map_favourite.png"));
    bench.m.PressKey(efi::scan::kF4);
  });
  bench.m.Schedule(at += kSettleUs, [&] {
    frontend::CFrontEndSession& session = *frontend::CurrentSession();
    map_gone = !session.board_screens()->tree_map_page().shown();
    const frontend::CAdvancedFrame& frame = *session.frame();
    page_shown = frame.shown_page() == wanted.page;
    const frontend::GuiItemNode* row =
        frame.form_page() ? frame.form_page()->row_node(frame.focused_row()) : nullptr;
    row_focused = row && row->record->key.page == wanted.page && row->record->key.position == wanted.position;
    session.gui().application().Quit();
  });
  host::Outcome outcome = bench.m.Run([] { return frontend::LaunchGraphicalSetup(nullptr, nullptr); });
  frontend::board::Favorites().Release();
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  ASSERT_TRUE(found) << "the board's forms have no question on a sub-page";
  EXPECT_TRUE(map_shown);
  EXPECT_TRUE(map_gone);
  EXPECT_TRUE(page_shown);
  EXPECT_TRUE(row_focused);
}

// The boot order's list question stands for one row per position and has no value of its own: the tree map
// does not offer it, and a stored favourite naming it finds nothing, so the My Favorite tab shows no row.
TEST(FavoriteJump, AListQuestionIsNoFavourite) {
  Bench bench({}, true, Forms::Served);
  size_t lists = 0, offered = 0, found = 0;
  bench.m.Schedule(50'000, [&] {
    for (uint32_t p = 1; p < engine::forms::PageCount(); p++) {
      const engine::forms::ParsedPage* page = engine::forms::Page(p);
      if (!page || !page->controls) continue;
      for (uint32_t i = 0; i < page->record.control_count; i++) {
        const engine::SetupControlRecord* c = page->controls[i];
        if (!c || !frontend::board::IsListQuestion(*c)) continue;
        lists++;
        frontend::board::FavoriteQuestion question{};
        if (frontend::board::FindFavoriteQuestion(frontend::board::FavoriteOf(*c), &question)) found++;
        struct Seen {
          const engine::SetupControlRecord* list;
          size_t* count;
        } seen{c, &offered};
        (void)frontend::board::WalkTreeMap(
            p,
            [](const frontend::board::TreeMapEntry& entry, void* context) {
              auto* s = static_cast<Seen*>(context);
              if (entry.control == s->list) ++*s->count;
              return true;
            },
            &seen);
      }
    }
    frontend::CurrentSession()->gui().application().Quit();
  });
  host::Outcome outcome = bench.m.Run([] { return frontend::LaunchGraphicalSetup(nullptr, nullptr); });
  frontend::board::Favorites().Release();
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_GE(lists, 2u);  // the boot order and its delete list at least
  EXPECT_EQ(offered, 0u);
  EXPECT_EQ(found, 0u);
}

}  // namespace
