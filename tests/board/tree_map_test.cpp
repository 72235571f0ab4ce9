#include "frontend/screens/tree_map_page.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "engine/context.h"
#include "engine/hii/strings.h"
#include "frontend/board/favorites.h"
#include "frontend/screens/favorite_items.h"
#include "frontend/tree/item_event_handler.h"
#include "gui/controls/entry/action_item_container.h"
#include "gui/controls/owner_events.h"
#include "tests/board/board_fixture.h"
#include "tests/board/fake_pages.h"
#include "tests/host/hii/hii.h"
#include "tests/host/machine.h"
#include "tests/platform/hii_fixture.h"
#include "tests/toolkit/fixture.h"

namespace {

namespace fb = frontend::board;
using board_test::FakePages;
using engine::forms::ControlType;
using Bytes = std::vector<uint8_t>;
using Page = frontend::CTreeMapPage;

constexpr efi::Guid kBoardFormset = efi::MakeGuid("7B59104A-C00D-4158-87FF-F04D6396A915");
constexpr efi::Guid kOtherFormset = efi::MakeGuid("0B8B2A8C-8F23-4B5E-9A51-2E0B1C5D7A11");

efi::StringId StoredPrompt(const engine::SetupControlRecord& c) { return c.prompt_string; }

// Page 0 is the root. The start form 10004 links to sub-form 10020, which links back to it; form 10025 is
// never expanded; form 10009 is a second tab; the other form set's page and the hidden page get no tab.
std::vector<board_test::FakePage> BoardForms() {
  return {
      {10001, 0, {}},
      {10004,
       0,
       {{ControlType::OneOf, 11},
        {ControlType::Ref, 12, 3},
        {ControlType::Ref, 14, 4},
        {ControlType::Subtitle, 15},
        {ControlType::Numeric, 13}}},
      {10009, 0, {{ControlType::OneOf, 21}}},
      {10020, 1, {{ControlType::OneOf, 31}, {ControlType::Ref, 32, 1}}, 0, engine::page_flag::kNotTopLevel},
      {10025, 1, {{ControlType::OneOf, 41}}, 0, engine::page_flag::kNotTopLevel},
      {10030, 0, {{ControlType::OneOf, 51}}, 1},
      {10031, 0, {{ControlType::OneOf, 61}}, 0, engine::page_flag::kNotTopLevel}};
}

class TreeMapPage : public testing::Test {
 protected:
  void SetUp() override {
    font_ = board_test::BoardTestFont();
    if (font_.empty()) GTEST_SKIP() << "no test font";
    fb::Favorites().Release();
    fb::BindPromptLookup(&StoredPrompt);
    pages_.emplace(BoardForms(), std::vector<efi::Guid>{kBoardFormset, kOtherFormset});
    context_ = new gui::CGuiContext(display_, clock_);
    ASSERT_TRUE(context_->fonts().SetEmbedded(font_));
    context_->BuildScreen();
    MakePage();
  }
  void TearDown() override {
    page_.reset();
    context_.Reset();
    pages_.reset();
    fb::Favorites().Release();
    fb::BindPromptLookup(nullptr);
  }
  // The page, with the frame's tabs: the pages at the top level but the root, in page order.
  void MakePage() {
    page_ = std::make_unique<Page>(*context_, frontend::MakeGeometry(1024, 768));
    page_->SetTabList(
        [](void*) {
          std::vector<uint16_t> tabs;
          for (uint32_t p = 1; p < engine::forms::PageCount(); p++)
            if (engine::forms::Page(p)->record.parent_page == 0) tabs.push_back(uint16_t(p));
          return tabs;
        },
        nullptr);
  }
  std::optional<Bytes> Flag() { return m.Variable(fb::kDeleteAllFlagName, fb::kMyFavoriteGuid); }
  // The page hears a key first, then the widget with the keyboard focus, as in the session's loop.
  void Key(gui::ActionCode action) {
    ASSERT_TRUE(page_->OnAction(action));
    context_->focus().OnAction(action);
  }

  host::Machine m;
  std::vector<uint8_t> font_;
  std::optional<FakePages> pages_;
  gui::test::FakeDisplay display_{1024, 768};
  gui::test::ManualClock clock_;
  gui::CRefPtr<gui::CGuiContext> context_;
  std::unique_ptr<Page> page_;
};

TEST_F(TreeMapPage, OpensAtTheStartFormAndFoldsLinksOpen) {
  // The start form's tree is built with the page, before it first opens; no other tab's is.
  EXPECT_NE(page_->TreePageOf(Page::kFirstForm), nullptr);
  EXPECT_EQ(page_->TreePageOf(10009), nullptr);
  page_->Show();
  ASSERT_EQ(page_->tab_count(),
            2u);  // 10004 and 10009: sub-forms, hidden pages and other form sets have none
  EXPECT_EQ(page_->tab_form(page_->current_tab()), Page::kFirstForm);
  EXPECT_EQ(page_->column(), Page::Column::kTree);
  // Folded: 11, the link to 10020, the link to the excluded 10025 (no children), 13; the subtitle is left
  // out.
  EXPECT_EQ(page_->tree_row_count(), 4u);
  // The tree is the table's: a vertical list of tree items in the tree area, each 445 wide; a link is
  // expandable even when its form is one the tree never opens.
  frontend::GuiItemNode* tree = page_->TreePageOf(Page::kFirstForm);
  ASSERT_TRUE(tree && tree->control());
  EXPECT_EQ(tree->layout, frontend::LayoutType::VerticalList);
  context_->application().RunPass(gui::LoopKind::Main);
  EXPECT_EQ(tree->control()->widget()->AbsoluteX(), 148);  // the area at 143 + 5
  EXPECT_EQ(tree->control()->widget()->AbsoluteY(), 110);
  std::vector<frontend::GuiItemNode*> items;
  for (frontend::GuiItemNode* n = tree->first_child(); n; n = n->next()) items.push_back(n);
  ASSERT_EQ(items.size(), 4u);
  for (frontend::GuiItemNode* n : items) {
    EXPECT_EQ(n->layout, frontend::LayoutType::TreeNode);
    ASSERT_TRUE(n->control());
    EXPECT_EQ(n->control()->widget()->width(), 445);
  }
  EXPECT_NE(items[1]->first_child(), nullptr);      // 10020's questions under its link
  EXPECT_EQ(items[2]->set_key, items[1]->set_key);  // the excluded form's link looks the same
  EXPECT_EQ(items[2]->first_child(), nullptr);
  EXPECT_NE(items[3]->set_key, items[1]->set_key);
  // The page's own buttons are the table's too: Recover Default opens the list's button bar.
  gui::CControlContainer* recover = page_->bar_button(Page::Button::kRecoverDefault);
  ASSERT_TRUE(recover);
  EXPECT_EQ(recover->widget()->AbsoluteX(), 623);
  EXPECT_EQ(recover->widget()->AbsoluteY(), 624);
  EXPECT_EQ(recover->widget()->width(), 126);
  Key(gui::action::kDown);
  Key(gui::action::kSpace);
  // Open: 10020's 31 and its link back, which is not followed again.
  EXPECT_EQ(page_->tree_row_count(), 6u);
  Key(gui::action::kDown);
  Key(gui::action::kDown);
  Key(gui::action::kDown);
  Key(gui::action::kSpace);  // the excluded form's link: nothing to open
  EXPECT_EQ(page_->tree_row_count(), 6u);
  Key(gui::action::kUp);
  Key(gui::action::kUp);
  Key(gui::action::kUp);
  Key(gui::action::kSpace);
  EXPECT_EQ(page_->tree_row_count(), 4u);
  // The tab column: Down opens the next tab's tree.
  page_->FocusColumn(Page::Column::kTabs);
  Key(gui::action::kDown);
  EXPECT_EQ(page_->tab_form(page_->current_tab()), 10009);
  EXPECT_EQ(page_->tree_row_count(), 1u);
  std::filesystem::create_directories("board");
  context_->application().RunPass(gui::LoopKind::Main);
  display_.SavePng("board/tree_map.png");
}

// The tabs are the frame's, in its order, read each time the page opens; other form sets' pages are left out.
TEST_F(TreeMapPage, TheTabsAreTheFramesInItsOrder) {
  static std::vector<uint16_t> frame;
  page_->SetTabList([](void*) { return frame; }, nullptr);
  frame = {2, 1};  // 10009, then the start form
  page_->Show();
  ASSERT_EQ(page_->tab_count(), 2u);
  EXPECT_EQ(page_->tab_form(0), 10009);
  EXPECT_EQ(page_->tab_form(1), Page::kFirstForm);
  EXPECT_EQ(page_->current_tab(), 1u);
  page_->Hide();
  frame = {2, 5};  // 10030 is another form set's
  page_->Show();
  ASSERT_EQ(page_->tab_count(), 1u);
  EXPECT_EQ(page_->tab_form(0), 10009);
  EXPECT_NE(page_->TabNode(0), nullptr);
  EXPECT_EQ(page_->TabNode(1), nullptr);
  EXPECT_EQ(page_->tree_row_count(), 1u);
}

TEST_F(TreeMapPage, EnterAddsOnceAndTakesOffTheList) {
  page_->Show();
  EXPECT_EQ(page_->favorite_count(), 0u);
  Key(gui::action::kEnter);
  Key(gui::action::kEnter);  // a second time changes nothing but the flag
  EXPECT_EQ(page_->favorite_count(), 1u);
  EXPECT_EQ(Flag(), (Bytes{0}));
  // The favourite is an action item of the list column, placed by its set.
  frontend::GuiItemNode* item = page_->FavoriteNode(0);
  ASSERT_TRUE(item && item->control());
  EXPECT_EQ(item->layout, frontend::LayoutType::ActionItem);
  context_->application().RunPass(gui::LoopKind::Main);
  gui::CWidget* shown = item->control()->widget();
  EXPECT_EQ(shown->AbsoluteX(), 629);  // the column at 624 + 5
  EXPECT_EQ(shown->width(), 362);
  EXPECT_EQ(shown->height(), 23);
  // The entry's text fills it: a label no longer sized to its text takes the entry's size.
  auto* entry = static_cast<gui::CActionItemContainer*>(item->control());
  EXPECT_EQ(entry->label()->widget()->height(), 23);
  Key(gui::action::kDown);
  Key(gui::action::kDown);
  Key(gui::action::kEnter);
  ASSERT_EQ(fb::Favorites().count(), 2u);
  EXPECT_EQ(fb::Favorites().at(1), (fb::FavoriteEntry{2, 0, 10004}));  // the link to 10025, 3rd control
  Key(gui::action::kRight);
  EXPECT_EQ(page_->column(), Page::Column::kFavorites);
  Key(gui::action::kDown);
  Key(gui::action::kEnter);  // the last one goes; the focus moves to the one before
  ASSERT_EQ(fb::Favorites().count(), 1u);
  EXPECT_EQ(fb::Favorites().at(0), (fb::FavoriteEntry{0, 0, 10004}));
  Key(gui::action::kEscape);
  EXPECT_FALSE(page_->shown());
}

// Taking a favourite off the list moves the focus to the one before it, or to the one after it when it was
// the first.
TEST_F(TreeMapPage, TakingAFavouriteOffFocusesTheOneBefore) {
  page_->Show();
  for (int i = 0; i < 3; i++) {
    Key(gui::action::kEnter);
    Key(gui::action::kDown);
  }
  ASSERT_EQ(page_->favorite_count(), 3u);
  Key(gui::action::kRight);
  Key(gui::action::kUp);     // the second favourite
  Key(gui::action::kEnter);  // goes
  fb::FavoriteQuestion found{};
  ASSERT_TRUE(page_->ChosenFavorite(&found));
  EXPECT_EQ(found.position, 0u);
  Key(gui::action::kEnter);  // the first goes: the one after it has the focus
  ASSERT_TRUE(page_->ChosenFavorite(&found));
  EXPECT_EQ(found.position, 2u);
}

// A favourite's own item opens it (F4, another pointer button) and takes it off the list (its right-end
// icon), through the item event handler as a click does it.
TEST_F(TreeMapPage, AFavouriteOpensFromItsItemAndLeavesByItsIcon) {
  page_->Show();
  Key(gui::action::kEnter);
  Key(gui::action::kDown);
  Key(gui::action::kEnter);
  ASSERT_EQ(page_->favorite_count(), 2u);
  int opened = 0;
  page_->SetFavoriteOpener([](void* count) { ++*static_cast<int*>(count); }, &opened);
  auto entry = [&](size_t row) {
    frontend::GuiItemNode* node = page_->FavoriteNode(row);
    return node ? static_cast<gui::CActionItemContainer*>(node->control()) : nullptr;
  };
  ASSERT_TRUE(entry(0) && entry(1));
  // The column's items are the list's favourite items, each naming its entry.
  const frontend::FavoriteItemPayload* favorite = frontend::FavoriteOf(*page_->FavoriteNode(1)->record);
  ASSERT_NE(favorite, nullptr);
  EXPECT_EQ(favorite->entry, fb::Favorites().at(1));
  entry(1)->Activate();
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(page_->favorite_count(), 2u);
  context_->application().RunPass(gui::LoopKind::Main);
  gui::CActionItemContainer* first = entry(0);
  first->OnClick({first->client()->width() - 10, 10});
  EXPECT_EQ(opened, 1);
  ASSERT_EQ(fb::Favorites().count(), 1u);
  EXPECT_EQ(fb::Favorites().at(0), (fb::FavoriteEntry{1, 0, 10004}));
  ASSERT_EQ(page_->favorite_count(), 1u);
  EXPECT_EQ(page_->FavoriteNode(1), nullptr);
  context_->application().RunPass(gui::LoopKind::Main);
}

// F4 goes to the question of the favourite chosen in the list column, and only from there.
TEST_F(TreeMapPage, TheChosenFavouriteNamesWhereItsQuestionIs) {
  page_->Show();
  Key(gui::action::kDown);
  Key(gui::action::kDown);
  Key(gui::action::kEnter);  // the link to 10025, third control of 10004
  fb::FavoriteQuestion found{};
  EXPECT_FALSE(page_->ChosenFavorite(&found));  // the tree column is the one in use
  Key(gui::action::kRight);
  ASSERT_TRUE(page_->ChosenFavorite(&found));
  EXPECT_EQ(found.page, 1u);
  EXPECT_EQ(found.position, 2u);
  EXPECT_EQ(found.control, &pages_->control(2));
}

TEST_F(TreeMapPage, ButtonsDeleteRecoverAndExpandAll) {
  page_->Show();
  fb::Favorites().Add({0, 0, 10009});
  fb::Favorites().Add({0, 0, 10555});  // a form that is gone: kept, but shows nowhere
  page_->FocusColumn(Page::Column::kButtons);
  Key(gui::action::kEnter);  // expand all
  EXPECT_TRUE(page_->expanded_all());
  EXPECT_EQ(page_->tree_row_count(), 6u);
  Key(gui::action::kEnter);
  EXPECT_FALSE(page_->expanded_all());
  EXPECT_EQ(page_->tree_row_count(), 4u);
  Key(gui::action::kDown);
  Key(gui::action::kDown);
  Key(gui::action::kEnter);  // Delete All
  EXPECT_EQ(fb::Favorites().count(), 0u);
  EXPECT_EQ(page_->favorite_count(), 0u);
  EXPECT_EQ(Flag(), (Bytes{1}));
  Key(gui::action::kDown);
  Key(gui::action::kDown);  // stays on the last button
  Key(gui::action::kEnter);
  EXPECT_FALSE(page_->shown());
}

// The tree bar's scroll buttons move the tree a page of rows at a time, from the keys and from the pointer
// alike; the expand button's pictures follow what it does next.
TEST_F(TreeMapPage, ScrollButtonsPageThroughALongTree) {
  std::vector<board_test::FakeControl> many(60, {ControlType::OneOf, 11});
  page_.reset();
  pages_.reset();
  pages_.emplace(std::vector<board_test::FakePage>{{10001, 0, {}}, {10004, 0, many}},
                 std::vector<efi::Guid>{kBoardFormset});
  MakePage();
  page_->Show();
  ASSERT_EQ(page_->tree_row_count(), 60u);
  gui::CControlContainer* down = page_->bar_button(Page::Button::kScrollDown);
  gui::CControlContainer* up = page_->bar_button(Page::Button::kScrollUp);
  // What a button tells its owner when it is clicked.
  auto Pointer = [](uint64_t owner_value, uint32_t code, const void* data) {
    frontend::CurrentItemEvents().OnControlEvent(owner_value, code, data);
  };
  ASSERT_TRUE(down && up);
  // The buttons sit where the table puts them, in the tree's bar.
  EXPECT_EQ(down->widget()->left(), 48);
  EXPECT_EQ(up->widget()->left(), 9);
  EXPECT_EQ(down->widget()->width(), 24);
  // The list's view is 512 high: a page down moves the focus row by row until the list has scrolled by
  // 512, the focused row's header at the view's bottom.
  Pointer(down->OwnerValue(), gui::owner_event::kChosen, nullptr);
  EXPECT_EQ(page_->tree_row(), 44u);
  EXPECT_EQ(page_->first_tree_row(), 23u);
  Pointer(down->OwnerValue(), gui::owner_event::kChosen, nullptr);
  Pointer(down->OwnerValue(), gui::owner_event::kChosen, nullptr);
  EXPECT_EQ(page_->tree_row(), 59u);  // stops at the last row
  EXPECT_EQ(page_->first_tree_row(), 38u);
  // From the keys: the buttons column starts on expand all; Up reaches scroll down, then scroll up. A page
  // up puts each row it reaches at the view's top until the list has come back by 512.
  page_->FocusColumn(Page::Column::kButtons);
  Key(gui::action::kUp);
  Key(gui::action::kUp);
  Key(gui::action::kEnter);
  EXPECT_EQ(page_->tree_row(), 15u);
  EXPECT_EQ(page_->first_tree_row(), 15u);
  Pointer(up->OwnerValue(), gui::owner_event::kChosen, nullptr);
  Pointer(up->OwnerValue(), gui::owner_event::kChosen, nullptr);
  EXPECT_EQ(page_->tree_row(), 0u);
  EXPECT_EQ(page_->first_tree_row(), 0u);
  // An owner value that is not one of the page's records does nothing.
  Pointer(0x1234, gui::owner_event::kChosen, nullptr);
  EXPECT_EQ(page_->tree_row(), 0u);
  std::filesystem::create_directories("board");
  context_->application().RunPass(gui::LoopKind::Main);
  display_.SavePng("board/tree_map_scrolled.png");
}

// Folded open, the questions under a link page like any: the scroll button moves the chosen row down them.
TEST_F(TreeMapPage, ScrollButtonsPageThroughAnExpandedLink) {
  std::vector<board_test::FakeControl> many(40, {ControlType::OneOf, 11});
  page_.reset();
  pages_.reset();
  pages_.emplace(std::vector<board_test::FakePage>{{10001, 0, {}},
                                                   {10004, 0, {{ControlType::Ref, 12, 2}}},
                                                   {10020, 1, many, 0, engine::page_flag::kNotTopLevel}},
                 std::vector<efi::Guid>{kBoardFormset});
  MakePage();
  page_->Show();
  context_->application().RunPass(gui::LoopKind::Main);
  page_->PressButton(Page::Button::kExpandAll);
  context_->application().RunPass(gui::LoopKind::Main);
  ASSERT_EQ(page_->tree_row_count(), 41u);
  // A page rebuilt under the tree map empties the focus chain: the tree's items still move.
  context_->focus().Clear();
  page_->PressButton(Page::Button::kScrollDown);
  EXPECT_GT(page_->tree_row(), 22u);
  EXPECT_GT(page_->first_tree_row(), 0u);
  page_->PressButton(Page::Button::kScrollUp);
  EXPECT_EQ(page_->tree_row(), 0u);
}

}  // namespace
// The usage note tells how to use the page when it opens; then it shows the help of the question chosen in
// the tree, and nothing for a question without help. Opened again, it tells how to use the page again.
TEST_F(TreeMapPage, TheNoteShowsTheHelpOfTheQuestionChosen) {
  page_.reset();
  pages_.reset();
  engine::ResetContext();
  host::InstallHii(m);
  ASSERT_EQ(engine::LocateHiiProtocols(), EFI_SUCCESS);
  constexpr uint16_t kFirstHelp = 100, kLinkHelp = 101, kUnderLinkHelp = 102, kNoHelp = 0xFFFF;
  hii_test::Bytes strings =
      hii_test::Strings("en-US", {hii_test::Skip2(kFirstHelp - 1), hii_test::Ucs2(u"Picks the first thing."),
                                  hii_test::Ucs2(u"Opens the second form."),
                                  hii_test::Ucs2(u"Under the link."), hii_test::EndBlock()});
  hii_test::Bytes list = hii_test::List({strings});
  efi::HiiDatabase* db = engine::Hii().database;
  efi::HiiHandle package = nullptr;
  ASSERT_EQ(db->NewPackageList(db, hii_test::AsList(list), nullptr, &package), EFI_SUCCESS);
  const std::vector<uint8_t> own = host::ReadBuildFile("generated/strings.hii");
  ASSERT_EQ(db->NewPackageList(db, reinterpret_cast<const efi::HiiPackageListHeader*>(own.data()), nullptr,
                               &engine::Ctx().startup.own_hii),
            EFI_SUCCESS);
  pages_.emplace(
      std::vector<board_test::FakePage>{
          {10001, 0, {}},
          {10004,
           0,
           {{ControlType::OneOf, 11, 0xFFFF, kFirstHelp},
            {ControlType::Ref, 12, 2, kLinkHelp},
            {ControlType::OneOf, 13, 0xFFFF, kNoHelp}}},
          {10020, 1, {{ControlType::OneOf, 31, 0xFFFF, kUnderLinkHelp}}, 0, engine::page_flag::kNotTopLevel}},
      std::vector<efi::Guid>{kBoardFormset}, uint64_t(reinterpret_cast<uintptr_t>(package)));
  MakePage();
  page_->Show();
  const std::u16string usage = page_->NoteText();
  EXPECT_EQ(usage.rfind(u"How to operate", 0), 0u) << std::string(usage.begin(), usage.end());
  Key(gui::action::kDown);
  EXPECT_EQ(page_->NoteText(), u"Opens the second form.");
  Key(gui::action::kUp);
  EXPECT_EQ(page_->NoteText(), u"Picks the first thing.");
  // Folded open, the link's questions have their own help; a question without help empties the note.
  Key(gui::action::kDown);
  Key(gui::action::kSpace);
  Key(gui::action::kDown);
  EXPECT_EQ(page_->NoteText(), u"Under the link.");
  Key(gui::action::kDown);
  EXPECT_EQ(page_->NoteText(), u"");
  // The help is what the note shows on the screen; an item's activation still adds its question.
  context_->application().RunPass(gui::LoopKind::Main);
  Key(gui::action::kUp);
  Key(gui::action::kEnter);
  EXPECT_EQ(page_->favorite_count(), 1u);
  EXPECT_EQ(page_->NoteText(), u"Under the link.");
  std::filesystem::create_directories("board");
  context_->application().RunPass(gui::LoopKind::Main);
  display_.SavePng("board/tree_map_help.png");
  page_->Hide();
  page_->Show();
  EXPECT_EQ(page_->NoteText(), usage);
  page_.reset();
  pages_.reset();
  engine::ResetContext();
}
