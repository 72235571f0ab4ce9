// Form pages that live with time and the pointer, and the board's special pages: refresh intervals and polled
// actions, a smaller screen, clicks, the password dialog, My Favorite, the Advanced page's other form sets,
// the memory readouts and the Exit page's rows.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/data/setup_data.h"
#include "engine/vars/password_field.h"
#include "frontend/pages/dram_readouts.h"
#include "frontend/pages/page_timer.h"
#include "frontend/tree/item_payloads.h"
#include "gui/controls/entry/date_time_container.h"
#include "gui/toolkit/core/container.h"
#include "tests/frontend/form_page_fixture.h"

namespace {

using namespace form_page_test;

TEST(FormPage, RefreshIntervalsCountInPageTicks) {
  // The parser keeps the interval in fifths of a second.
  // The hardware monitor form (10013) polls its one-ofs with a callback every three ticks.
  using engine::forms::ControlType;
  constexpr uint32_t kCallback = engine::control_flag::kCallback;
  const struct {
    ControlType type;
    uint8_t interval;
    uint8_t ticks;
    uint16_t form = 10004;
    uint32_t flags = 0;
  } cases[] = {
      {ControlType::Numeric, 0, 0},
      {ControlType::Numeric, 5, 1},
      {ControlType::OneOf, 3, 1},
      {ControlType::Numeric, 50, 5},
      {ControlType::Date, 50, 10},
      {ControlType::Time, 5, 1},
      {ControlType::Action, 10, 10},
      {ControlType::Action, 2, 2},
      {ControlType::Action, 255, 255},
      {ControlType::OneOf, 0, 3, 10013, kCallback},
      {ControlType::OneOf, 10, 1, 10013, kCallback},  // its own interval holds
      {ControlType::OneOf, 0, 0, 10013},              // no callback: nothing changes it
      {ControlType::OneOf, 0, 0, 10004, kCallback},
      {ControlType::Numeric, 0, 0, 10013, kCallback},
  };
  for (const auto& c : cases) {
    engine::SetupControlRecord q{};
    q.control_type = uint16_t(c.type);
    q.flags = uint32_t(c.interval) << 8 | c.flags;
    EXPECT_EQ(frontend::pages::RefreshTicks(q, c.form), c.ticks)
        << int(c.type) << " " << int(c.interval) << " form " << c.form;
  }
}

TEST(FormPage, AReadingWithAOneSecondIntervalIsReadAgainEverySecondAndTheClockRunsOn) {
  Bench bench;
  uint64_t shown_before = 0, restored = 0;
  std::u16string text_after, time_before, time_after;
  // The page timer ticks on the page shown: first Main, with its clock, then the monitor page.
  auto time_text = [&] {
    return ControlOf<gui::CDateTimeContainer>(Shown()->value_node(RowOf(*Shown(), u"System Time")))
        ->valueLabel()
        ->text();
  };
  constexpr uint64_t kTickUs = CFormPage::kTickMs * 1000;
  bench.m.Schedule(50'000, [&] {
    frontend::CurrentSession()->frame()->OpenLinkedPage(PageOfForm(kMainForm));
    time_before = time_text();
  });
  bench.m.Schedule(50'000 + 2 * kTickUs + 100'000, [&] {
    time_after = time_text();
    frontend::CurrentSession()->frame()->OpenLinkedPage(PageOfForm(kMonitorForm));
    CFormPage* monitor = Shown();
    const auto& q = QuestionOf(*monitor, RowOf(*monitor, u"CPU Temperature (°C)"));
    shown_before = CachedNumber(q);
    // A stale value in the cache: the next read of the store puts the reading back.
    uint16_t stale = uint16_t(shown_before + 7);
    ASSERT_EQ(
        engine::SetCachedVariableBytesQuiet(q.variable_id, engine::forms::GetQuestionOffset(&q), 2, &stale),
        EFI_SUCCESS);
  });
  bench.m.Schedule(50'000 + 4 * kTickUs + 200'000, [&] {
    CFormPage* monitor = Shown();
    size_t row = RowOf(*monitor, u"CPU Temperature (°C)");
    restored = CachedNumber(QuestionOf(*monitor, row));
    text_after = ControlOf<gui::CEditBoxContainer>(monitor->value_node(row))->CommittedText();
    EXPECT_TRUE(bench.m.SavePng("frontend/form_page_monitor.png"));
    frontend::CurrentSession()->gui().application().Quit();
  });
  host::Outcome outcome = bench.m.Run([] { return frontend::LaunchGraphicalSetup(nullptr, nullptr); });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  // The reading runs on from the forms' opening: it is read again (the stale value is gone) and moved on by
  // a few steps at most, and the box shows what was read.
  EXPECT_GE(restored, shown_before);
  EXPECT_LE(restored, shown_before + 3);
  EXPECT_EQ(text_after, gui::SignedToDecimal(int64_t(restored)));
  EXPECT_NE(time_after, time_before);
}

TEST(FormPage, AOneOfThatMatchesNoOptionShowsItsDefaultAndTheFormPathEndsOnACycle) {
  Bench bench;
  host::Outcome outcome = bench.Session([&] {
    auto oc = Build(kOverclockingForm);
    const auto& llc = QuestionOf(*oc, RowOf(*oc, u"CPU Load-Line Calibration"));
    uint8_t unmatched = 9;
    ASSERT_EQ(engine::SetCachedVariableBytesQuiet(llc.variable_id, engine::forms::GetQuestionOffset(&llc), 1,
                                                  &unmatched),
              EFI_SUCCESS);
    std::vector<uint8_t> index = frontend::pages::GetItemText(llc);
    EXPECT_EQ(index, std::vector<uint8_t>(8, 0));  // "Auto", the standard default
    EXPECT_EQ(CachedNumber(llc), 0u);

    uint16_t network = PageOfForm(kNetworkForm), advanced = PageOfForm(kAdvancedForm);
    EXPECT_EQ(frontend::pages::BuildBreadcrumb(network), u"Advanced\\Network Configuration");
    // Links across form sets can make a page its own ancestor.
    engine::forms::ParsedPage* top = engine::forms::Page(advanced);
    uint16_t parent = top->record.parent_page;
    top->record.parent_page = network;
    EXPECT_EQ(frontend::pages::BuildBreadcrumb(network), u"Advanced\\Network Configuration");
    top->record.parent_page = parent;
  });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
}

}  // namespace

namespace {

TEST(FormPage, OnASmallerScreenTheRowsScaleWithIt) {
  host::Options options;
  options.graphics_modes = {{800, 600}};
  options.graphics_start_mode = 0;
  Bench bench(options);
  int32_t value_left = 0, row_height = 0;
  bench.m.Schedule(50'000, [&] {
    frontend::CurrentSession()->frame()->OpenLinkedPage(PageOfForm(kOverclockingForm));
    CFormPage* oc = Shown();
    size_t row = RowOf(*oc, u"CPU Ratio Mode");
    value_left = NodeWidget(oc->value_node(row))->left();
    row_height = NodeWidget(oc->row_node(row))->height();
  });
  bench.m.Schedule(150'000, [&] {
    EXPECT_TRUE(bench.m.SavePng("frontend/form_page_800x600.png"));
    frontend::CurrentSession()->gui().application().Quit();
  });
  host::Outcome outcome = bench.m.Run([] { return frontend::LaunchGraphicalSetup(nullptr, nullptr); });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  const frontend::ScreenGeometry& g = frontend::LastGeometry();
  EXPECT_EQ(value_left, g.X(frontend::pages::page_metrics::kValueLeft));
  EXPECT_EQ(row_height, g.Y(frontend::pages::page_metrics::kRowHeight));
}

}  // namespace

namespace {

TEST(FormPage, AClickOnASwitchOrAnOptionStoresItAndTheHeaderGoesBack) {
  Bench bench;
  using frontend::test::FakePointer;
  // Presses and lets go on a widget, `across` of its width from the left, in screen pixels.
  auto click = [&](const gui::CWidget* w, double across = 0.5) {
    FakePointer::x = w->AbsoluteX() + int32_t(w->width() * across),
    FakePointer::y = w->AbsoluteY() + w->height() / 2;
    FakePointer::event = efi::PointerEvent::kLeftHeld;
    bench.m.Schedule(20'000, [] { FakePointer::event = efi::PointerEvent::kMove; });
  };
  uint64_t fast_boot = 0, num_lock = 7;
  bench.m.Schedule(50'000, [&] {
    frontend::CurrentSession()->frame()->OpenLinkedPage(PageOfForm(kBootForm));
    // The switch is off: a click on the half that reads ON (the left one) turns it on.
    click(NodeWidget(Shown()->value_node(RowOf(*Shown(), u"Fast Boot"))), 0.25);
  });
  bench.m.Schedule(150'000, [&] {
    fast_boot = CachedNumber(QuestionOf(*Shown(), RowOf(*Shown(), u"Fast Boot")));
    click(NodeWidget(Shown()->value_node(RowOf(*Shown(), u"Num Lock at Boot"))));
  });
  // The list opens under the box; its second option is one row further down.
  bench.m.Schedule(250'000, [&] {
    auto* box = ControlOf<gui::COneOfContainer>(Shown()->value_node(RowOf(*Shown(), u"Num Lock at Boot")));
    ASSERT_TRUE(box->open());
    gui::CWidget* list = box->list()->widget();
    FakePointer::x = list->AbsoluteX() + list->width() / 2;
    FakePointer::y = list->AbsoluteY() + list->height() * 3 / 4;
    FakePointer::event = efi::PointerEvent::kLeftHeld;
    bench.m.Schedule(20'000, [] { FakePointer::event = efi::PointerEvent::kMove; });
  });
  bench.m.Schedule(
      350'000, [&] { num_lock = CachedNumber(QuestionOf(*Shown(), RowOf(*Shown(), u"Num Lock at Boot"))); });
  // The header of a page opened from another goes back to that one.
  uint16_t back_to = 0, advanced = 1;
  bench.m.Schedule(400'000, [&] {
    frontend::CurrentSession()->frame()->OpenLinkedPage(PageOfForm(kNetworkForm));
    ASSERT_NE(Shown()->back_button(), nullptr);
    click(NodeWidget(Shown()->back_button()));
  });
  bench.m.Schedule(500'000, [&] {
    back_to = frontend::CurrentSession()->frame()->shown_page();
    advanced = PageOfForm(kAdvancedForm);
    frontend::CurrentSession()->gui().application().Quit();
  });
  host::Outcome outcome = bench.m.Run([] { return frontend::LaunchGraphicalSetup(nullptr, nullptr); });
  FakePointer::x = FakePointer::y = 10;
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_EQ(back_to, advanced);
  EXPECT_EQ(fast_boot, 1u);
  EXPECT_EQ(num_lock, 0u);  // "Off", after the default "On"
}

}  // namespace

namespace {

// The row's state beside the button reads what the dialog left.
std::u16string PasswordState() {
  auto* state =
      ControlOf<gui::CCaptionContainer>(Shown()->value_node(RowOf(*Shown(), u"Administrator Password")));
  return state ? state->text() : u"<none>";
}

TEST(FormPage, APasswordButtonOpensItsDialogAndThePageGoesOn) {
  Bench bench;
  std::vector<uint8_t> stored;
  size_t rows_after = 0;
  std::u16string before, after;
  bench.m.Schedule(50'000, [&] {
    frontend::CurrentSession()->frame()->OpenLinkedPage(PageOfForm(kSecurityForm));
    Shown()->FocusRow(RowOf(*Shown(), u"Administrator Password"));
    before = PasswordState();
  });
  constexpr std::pair<uint16_t, char16_t> kTab{0, u'\t'};
  uint64_t t = Keys(
      bench, 100'000,
      {kEnter, Char(u'a'), Char(u'b'), Char(u'c'), kTab, Char(u'a'), Char(u'b'), Char(u'c'), kTab, kEnter});
  bench.m.Schedule(t + 100'000, [&] {
    const auto& pq = QuestionOf(*Shown(), RowOf(*Shown(), u"Administrator Password"));
    stored = Cached(pq);
    rows_after = Shown()->row_count();
    after = PasswordState();
    EXPECT_TRUE(bench.m.SavePng("frontend/form_page_password_set.png"));
    frontend::CurrentSession()->gui().application().Quit();
  });
  host::Outcome outcome = bench.m.Run([] { return frontend::LaunchGraphicalSetup(nullptr, nullptr); });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  ASSERT_EQ(stored.size(), 40u);
  // Setup passwords are kept as a hash of their upper-cased text, never as the text.
  EXPECT_TRUE(engine::SealedPasswordMatches(stored, u"ABC", 20));
  EXPECT_NE(stored[0], 'A');
  EXPECT_GT(rows_after, 0u);
  EXPECT_EQ(before, u"Not Installed");
  EXPECT_EQ(after, u"Installed");
}

}  // namespace

namespace {

constexpr uint16_t kMyFavoriteForm = 10003;

TEST(FormPage, TheMyFavoritePageShowsEachFavouriteQuestionAndEditsItWhereItLives) {
  Bench bench;
  uint64_t mode = 0;
  size_t own_rows = 0, rows = 0;
  bool prompt_found = false;
  host::Outcome outcome = bench.Session([&] {
    frontend::board::FavoriteList& favorites = frontend::board::Favorites();
    favorites.Clear();
    own_rows = Build(kMyFavoriteForm)->row_count();
    auto oc = Build(kOverclockingForm);
    const auto& ratio_mode = QuestionOf(*oc, RowOf(*oc, u"CPU Ratio Mode"));
    ASSERT_TRUE(favorites.Add({ratio_mode.sequence_number, ratio_mode.sub_number, kOverclockingForm}));
    // An entry whose question is not there shows nothing.
    ASSERT_TRUE(favorites.Add({0x7777, 0, kOverclockingForm}));
    auto mine = Build(kMyFavoriteForm);
    rows = mine->row_count();
    size_t row = RowOf(*mine, u"CPU Ratio Mode");
    prompt_found = row >= own_rows;
    uint32_t manual = 1;
    mine->OnControlEvent(uint64_t(row + 1), gui::owner_event::kChosen, &manual);
    mode = CachedNumber(ratio_mode);
    favorites.Clear();
  });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_EQ(rows, own_rows + 1);
  EXPECT_TRUE(prompt_found);
  EXPECT_EQ(mode, 1u);
}

// A page on which no row takes the focus (My Favorite without favourites, here opened from another page, so
// that its back button takes the focus) clears the help pane: the help of the page shown before must not
// stay under it.
TEST(FormPage, APageWithoutAFocusableRowShowsNoHelp) {
  struct HelpPane final : frontend::pages::IFormPageClient {
    void OpenLinkedPage(uint16_t) override {}
    void RowFocused(size_t, std::u16string_view help) override {
      calls++;
      shown = help;
    }
    int calls = 0;
    std::u16string shown = u"stale";
  } pane;
  Bench bench;
  host::Outcome outcome = bench.Session([&] {
    ASSERT_EQ(frontend::board::Favorites().count(), 0u);
    frontend::CFrontEndSession* session = frontend::CurrentSession();
    CFormPage page(session->gui(), session->geometry(), session->gui().ContentLayer(),
                   PageOfForm(kMyFavoriteForm), &pane, frontend::pages::BackHeader::Shown);
    page.FocusFirst();
  });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_GE(pane.calls, 1);
  EXPECT_EQ(pane.shown, u"");
}

}  // namespace

namespace {

// Two drivers' form sets beside the board's: the Advanced page lists their top forms by title, in the
// order the engine holds them, and each link opens its form set with the Advanced page above it.
hii_test::Bytes DriverForms(uint32_t list, std::u16string_view title) {
  using namespace ifr_build;
  hii_test::Bytes strings =
      hii_test::Strings("en-US", {hii_test::Ucs2(title), hii_test::Ucs2(u"Option"), hii_test::EndBlock()});
  hii_test::Bytes forms = Package({FormSet(engine::forms::kPlatformSetupClassGuid),
                                   VarStore(kStore, 16, "Cfg"), Form(1, Numeric(1, kStore, 0)), End()});
  // Each list and form set has a GUID of its own: the database and the engine tell them apart by it.
  efi::Guid guid = hii_test::kListGuid;
  guid.data1 += list;
  forms[sizeof(efi::HiiPackageHeader) + 2] += uint8_t(list);
  return hii_test::List({strings, forms}, true, 0, guid);
}

TEST(FormPage, TheAdvancedPageLinksTheTopFormOfEachOtherFormSet) {
  Bench bench;
  efi::HiiDatabase* db = engine::Hii().database;
  ASSERT_NE(db, nullptr);
  std::vector<hii_test::Bytes> lists = {DriverForms(1, u"Disk Driver"), DriverForms(2, u"Net Driver")};
  for (hii_test::Bytes& list : lists) {
    efi::HiiHandle handle = nullptr;
    ASSERT_EQ(db->NewPackageList(db, hii_test::AsList(list), nullptr, &handle), EFI_SUCCESS);
  }
  host::Outcome outcome = bench.Session([&] {
    auto advanced = Build(kAdvancedForm);
    std::vector<std::pair<std::u16string, uint16_t>> links;
    for (size_t i = 0; i < advanced->row_count(); i++) {
      if (advanced->link_target(i) == engine::forms::kNoPage) continue;
      auto* button = ControlOf<gui::CPushButtonContainer>(advanced->row_node(i)->first_child());
      ASSERT_NE(button, nullptr);
      links.emplace_back(button->label()->text(), advanced->link_target(i));
    }
    // The board's own links first, then one per driver; the list question itself has no row.
    ASSERT_EQ(links.size(), 7u);
    EXPECT_EQ(links[4].first, u"Network Configuration");
    EXPECT_EQ(links[5].first, u"Disk Driver");
    EXPECT_EQ(links[6].first, u"Net Driver");
    for (size_t i = 5; i < links.size(); i++) {
      const engine::forms::ParsedPage* page = engine::forms::Page(links[i].second);
      ASSERT_NE(page, nullptr);
      EXPECT_EQ(page->record.form_id, 1);
      EXPECT_EQ(page->record.parent_page, PageOfForm(kAdvancedForm));
    }
    EXPECT_EQ(frontend::pages::BuildBreadcrumb(links[5].second), u"Advanced\\Disk Driver");
  });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
}

// A driver's form set with a form under its top form.
hii_test::Bytes DriverFormsWithSubForm(std::u16string_view title) {
  using namespace ifr_build;
  hii_test::Bytes strings =
      hii_test::Strings("en-US", {hii_test::Ucs2(title), hii_test::Ucs2(u"Sub Form"), hii_test::EndBlock()});
  hii_test::Bytes forms =
      Package({FormSet(engine::forms::kPlatformSetupClassGuid), VarStore(kStore, 16, "Cfg"),
               Form(1, Cat({Op_(Op::Ref, Cat({Header(30, 0, 0), U16(2)})), Numeric(1, kStore, 0)})),
               Form(2, Numeric(2, kStore, 1)), End()});
  return hii_test::List({strings, forms}, true, 0, hii_test::kListGuid);
}

uint16_t PageOfDriverForm(efi::HiiHandle handle, uint16_t form) {
  for (uint32_t i = 1; i < engine::forms::PageCount(); i++)
    if (const engine::forms::ParsedPage* page = engine::forms::Page(i);
        page && page->record.form_id == form && page->record.hii_handle == uint64_t(uintptr_t(handle)))
      return uint16_t(i);
  ADD_FAILURE() << "no page of form " << form;
  return 0;
}

// A driver that publishes its forms again while setup runs (it does so when a form of it changes): its top
// form stays under the Advanced page, and the form path of its sub-form keeps every step.
TEST(FormPage, AFormSetPublishedAgainKeepsItsPlaceUnderTheAdvancedPage) {
  Bench bench;
  efi::HiiDatabase* db = engine::Hii().database;
  ASSERT_NE(db, nullptr);
  hii_test::Bytes list = DriverFormsWithSubForm(u"Disk Driver");
  efi::HiiHandle handle = nullptr;
  ASSERT_EQ(db->NewPackageList(db, hii_test::AsList(list), nullptr, &handle), EFI_SUCCESS);
  std::u16string before, after;
  uint16_t parent = 0, advanced = 1;
  host::Outcome outcome = bench.Session([&] {
    auto page = Build(kAdvancedForm);
    advanced = PageOfForm(kAdvancedForm);
    before = frontend::pages::BuildBreadcrumb(PageOfDriverForm(handle, 2));
    ASSERT_EQ(db->UpdatePackageList(db, handle, hii_test::AsList(list)), EFI_SUCCESS);
    ASSERT_EQ(engine::forms::ProcessHiiChangeQueue(), EFI_SUCCESS);
    parent = engine::forms::Page(PageOfDriverForm(handle, 1))->record.parent_page;
    after = frontend::pages::BuildBreadcrumb(PageOfDriverForm(handle, 2));
  });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_EQ(before, u"Advanced\\Disk Driver\\Sub Form");
  EXPECT_EQ(parent, advanced);
  EXPECT_EQ(after, before);
}

// Back from a page opened from another, and back under a tab, the focus is where the user left it.
TEST(FormPage, APageShownAgainFocusesTheRowLastFocusedOnIt) {
  Bench bench;
  size_t link_row = 0, back_row = 0, tab_row = 0;
  uint16_t opened = 0, back = 0, network = 1, advanced = 1;
  bench.m.Schedule(50'000, [&] {
    frontend::CAdvancedFrame* frame = frontend::CurrentSession()->frame();
    ASSERT_TRUE(frame->SelectFormTab(kAdvancedForm));
    network = PageOfForm(kNetworkForm);
    advanced = PageOfForm(kAdvancedForm);
    for (size_t i = 0; i < Shown()->row_count(); i++)
      if (Shown()->link_target(i) == PageOfForm(kNetworkForm)) link_row = i;
    ASSERT_GT(link_row, 0u);
    ASSERT_TRUE(Shown()->FocusRow(link_row));
    bench.m.PressKey(0, u'\r');
  });
  bench.m.Schedule(100'000, [&] {
    opened = frontend::CurrentSession()->frame()->shown_page();
    bench.m.PressKey(efi::scan::kEsc);
  });
  bench.m.Schedule(150'000, [&] {
    back = frontend::CurrentSession()->frame()->shown_page();
    back_row = frontend::CurrentSession()->frame()->focused_row();
    bench.m.PressKey(efi::scan::kRight);
  });
  bench.m.Schedule(200'000, [&] { bench.m.PressKey(efi::scan::kLeft); });
  host::Outcome outcome =
      bench.Session([&] { tab_row = frontend::CurrentSession()->frame()->focused_row(); });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_EQ(opened, network);
  EXPECT_EQ(back, advanced);
  EXPECT_EQ(back_row, link_row);
  EXPECT_EQ(tab_row, link_row);
}

// A driver that publishes a form set while setup runs: the change waits while a message box is up and is
// applied at the next pass of the main loop, where the Advanced page, shown at the time, lists it at once.
TEST(FormPage, AFormSetAddedDuringTheSessionAppearsAtTheNextMainPass) {
  Bench bench;
  efi::HiiDatabase* db = engine::Hii().database;
  ASSERT_NE(db, nullptr);
  hii_test::Bytes list = DriverForms(3, u"Late Driver");
  auto late_links = [] {
    const frontend::pages::CFormPage* page = frontend::CurrentSession()->frame()->form_page();
    size_t links = 0;
    for (size_t i = 0; page && i < page->row_count(); i++) {
      if (page->link_target(i) == engine::forms::kNoPage) continue;
      auto* button = ControlOf<gui::CPushButtonContainer>(page->row_node(i)->first_child());
      links += button && button->label()->text() == u"Late Driver";
    }
    return links;
  };
  bool queued_in_box = false, queued_after_box = false, applied = false;
  size_t links_before = 0, links_after = 0;
  bench.m.Schedule(frontend::test::kSessionTimeUs / 2, [&] {
    ASSERT_TRUE(frontend::CurrentSession()->frame()->SelectFormTab(kAdvancedForm));
    links_before = late_links();
    efi::HiiHandle handle = nullptr;
    ASSERT_EQ(db->NewPackageList(db, hii_test::AsList(list), nullptr, &handle), EFI_SUCCESS);
    bench.m.Schedule(frontend::test::kSessionTimeUs / 4, [&] {
      queued_in_box = engine::forms::HiiChangesQueued();
      bench.m.PressKey(efi::scan::kEsc);
    });
    (void)frontend::GuiMessageBoxTexts(u"Notice", u"A box over the page", frontend::kBoxOk, nullptr);
    queued_after_box = engine::forms::HiiChangesQueued();
  });
  host::Outcome outcome = bench.Session([&] {
    applied = !engine::forms::HiiChangesQueued();
    links_after = late_links();
  });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_EQ(links_before, 0u);
  EXPECT_TRUE(queued_in_box);
  EXPECT_TRUE(queued_after_box);
  EXPECT_TRUE(applied);
  EXPECT_EQ(links_after, 1u);
}

}  // namespace

namespace {

// A widget that counts the timer ticks it is given.
struct TickCounter : gui::CContainer {
  explicit TickCounter(gui::CWidget* parent) : CContainer(parent) {}
  void OnTimer(int32_t id) override { ticks += id == frontend::pages::CPageTimer::kTimerId; }
  int ticks = 0;
};

// The session has one page timer: it follows the page shown and takes no slot of its own per page. When
// its page went, the next page takes a slot anew and leaves alone the widget that took the freed one; when
// no slot was free at the first show, no page timer runs at all.
TEST(FormPage, OnePageTimerFollowsThePageShown) {
  using frontend::pages::CPageTimer;
  Bench bench;
  struct {
    gui::TimerId first = gui::kNoTimer;
    std::vector<gui::TimerId> after;
    std::vector<size_t> active;
    bool on_shown = false;
    int a = 0, b = 0, c = 0, starved = 0;
    gui::TimerId starved_slot = 0;
    bool starved_registered = false;
  } seen;
  bench.m.Schedule(50'000, [&] {
    frontend::CFrontEndSession* session = frontend::CurrentSession();
    gui::CTimerManager& timers = session->gui().timers();
    seen.first = session->page_timer().slot();
    for (uint16_t form : {kOverclockingForm, kMonitorForm, kMainForm, kMonitorForm}) {
      session->frame()->OpenLinkedPage(PageOfForm(form));
      seen.after.push_back(session->page_timer().slot());
      seen.active.push_back(timers.active());
    }
    seen.on_shown = session->page_timer().On(Shown()->root_widget());

    gui::CWidget* layer = session->gui().ContentLayer();
    auto* a = new TickCounter(layer);
    auto* b = new TickCounter(layer);
    auto* c = new TickCounter(layer);
    {
      CPageTimer timer(timers);
      timer.MoveTo(a->widget());
      for (int i = 0; i < CPageTimer::kPeriodTicks; i++) timers.Tick();
      timer.MoveTo(b->widget());
      for (int i = 0; i < CPageTimer::kPeriodTicks; i++) timers.Tick();
      seen.a = a->ticks;
      // Its page goes; the freed slot is taken by another widget's timer, which the next page leaves alone.
      b->widget()->RemoveFromParent();
      timers.Tick();
      gui::TimerId other = timers.AddWidgetTimer(c->widget(), CPageTimer::kPeriodTicks, CPageTimer::kTimerId);
      timer.MoveTo(a->widget());
      for (int i = 0; i < CPageTimer::kPeriodTicks; i++) timers.Tick();
      seen.b = a->ticks;
      seen.c = c->ticks;
      timers.Cancel(other);
    }
    {
      // Every widget-timer slot in use at the first show.
      std::vector<gui::TimerId> fillers;
      for (gui::TimerId id; (id = timers.AddWidgetTimer(c->widget(), 1000, 0)) != gui::kNoTimer;)
        fillers.push_back(id);
      CPageTimer timer(timers);
      timer.MoveTo(a->widget());
      seen.starved_slot = timer.slot();
      seen.starved_registered = timer.registered();
      timers.Cancel(fillers.front());
      timer.MoveTo(c->widget());
      int before = a->ticks + c->ticks;
      for (int i = 0; i < CPageTimer::kPeriodTicks; i++) timers.Tick();
      seen.starved = a->ticks + c->ticks - before;
      for (gui::TimerId id : fillers) timers.Cancel(id);
    }
    a->widget()->RemoveFromParent();
    c->widget()->RemoveFromParent();
    session->gui().application().Quit();
  });
  host::Outcome outcome = bench.m.Run([] { return frontend::LaunchGraphicalSetup(nullptr, nullptr); });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_NE(seen.first, gui::kNoTimer);
  EXPECT_EQ(seen.after, std::vector<gui::TimerId>(4, seen.first));
  EXPECT_EQ(seen.active, std::vector<size_t>(4, seen.active.front()));
  EXPECT_TRUE(seen.on_shown);
  EXPECT_EQ(seen.a, 1);  // once on the first page, then not once it moved on
  EXPECT_EQ(seen.b, 2);  // and once again on the page shown after the one that went
  EXPECT_EQ(seen.c, 1);  // the other widget's own timer still fires
  EXPECT_EQ(seen.starved_slot, gui::kNoTimer);
  EXPECT_TRUE(seen.starved_registered);
  EXPECT_EQ(seen.starved, 0);
}

// Runs the session with the debug log captured and hands back the log.
std::string RunCapturingTheLog(Bench& bench) {
  testing::internal::CaptureStderr();
  host::Outcome outcome = bench.m.Run([] { return frontend::LaunchGraphicalSetup(nullptr, nullptr); });
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  return log;
}

// The polled question's driver hears no change in progress between the two marks of the log, and hears one
// again after the second.
void ExpectNoPollBetween(const std::string& log, unsigned question, const char* from_mark,
                         const char* to_mark) {
  char changing[80];
  std::snprintf(changing, sizeof changing, "callback changing question 0x%x", question);
  size_t from = log.find(from_mark), to = log.find(to_mark);
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  size_t during = log.find(changing, from);
  EXPECT_TRUE(during == std::string::npos || during > to) << log.substr(from, to - from);
  EXPECT_NE(log.find(changing, to), std::string::npos) << log;
}

// The Hardware Monitor's "Refresh Readings" action is polled: while its page is shown, the board's driver
// hears it at the action's own interval (a tick per unit: 10 ticks), without a key; another page stops it.
TEST(FormPage, APolledActionIsSentToItsDriverAtItsInterval) {
  Bench bench;
  constexpr uint64_t kTickUs = CFormPage::kTickMs * 1000;
  bench.m.Schedule(50'000,
                   [&] { frontend::CurrentSession()->frame()->OpenLinkedPage(PageOfForm(kMonitorForm)); });
  bench.m.Schedule(50'000 + 30 * kTickUs + 100'000, [&] {
    std::cerr << "-- leaving the monitor page\n";
    frontend::CurrentSession()->frame()->OpenLinkedPage(PageOfForm(kMainForm));
  });
  bench.m.Schedule(50'000 + 45 * kTickUs, [&] { frontend::CurrentSession()->gui().application().Quit(); });
  std::string log = RunCapturingTheLog(bench);
  char line[64];
  std::snprintf(line, sizeof line, "callback changing question 0x%x",
                unsigned(board_forms::question::kMonitorTick));
  size_t left = log.find("-- leaving the monitor page");
  ASSERT_NE(left, std::string::npos);
  auto count = [&](size_t from, size_t to) {
    size_t n = 0;
    for (size_t at = log.find(line, from); at != std::string::npos && at < to; at = log.find(line, at + 1))
      n++;
    return n;
  };
  EXPECT_EQ(count(0, left), 3u) << log;
  EXPECT_EQ(count(left, log.size()), 0u);
}

// The Hardware Monitor's CPU Fan Mode, a choice whose driver asked for callbacks, is polled every three
// ticks: its driver hears the current value as a change in progress (CHANGING alone: nothing was changed),
// and the value is not read from its store. While a pointer button is held over the page, nothing is sent.
TEST(FormPage, APolledChoiceSendsItsCurrentValueToItsDriverAsAChange) {
  Bench bench;
  constexpr uint64_t kTickUs = CFormPage::kTickMs * 1000;
  struct HeldPointer : gui::IPointerProvider {
    efi::Status Poll(gui::PointerState&) override { return EFI_NOT_READY; }
    bool ButtonHeld() override { return true; }
  } held;
  unsigned fan_mode = 0;
  bench.m.Schedule(50'000, [&] {
    frontend::CurrentSession()->frame()->OpenLinkedPage(PageOfForm(kMonitorForm));
    CFormPage* monitor = Shown();
    const auto& q = QuestionOf(*monitor, RowOf(*monitor, u"CPU Fan Mode"));
    fan_mode = q.question_id;
    std::cerr << "-- monitor shown\n";
    // Performance Mode in the cache only: a read of the store would put Standard Mode back.
    uint8_t performance = 2;
    ASSERT_EQ(engine::SetCachedVariableBytesQuiet(q.variable_id, engine::forms::GetQuestionOffset(&q), 1,
                                                  &performance),
              EFI_SUCCESS);
  });
  bench.m.Schedule(50'000 + 4 * kTickUs, [&] {
    std::cerr << "-- pointer held\n";
    frontend::CurrentSession()->gui().application().SetPointerProvider(&held);
  });
  bench.m.Schedule(50'000 + 8 * kTickUs, [&] {
    frontend::CurrentSession()->gui().application().SetPointerProvider(nullptr);
    CFormPage* monitor = Shown();
    EXPECT_EQ(CachedNumber(QuestionOf(*monitor, RowOf(*monitor, u"CPU Fan Mode"))), 2u);
    frontend::CurrentSession()->gui().application().Quit();
  });
  std::string log = RunCapturingTheLog(bench);
  char changing[80], retrieve[80], changed[80];
  std::snprintf(changing, sizeof changing, "callback changing question 0x%x type 0 value 0x2", fan_mode);
  std::snprintf(retrieve, sizeof retrieve, "callback retrieve question 0x%x", fan_mode);
  std::snprintf(changed, sizeof changed, "callback changed question 0x%x", fan_mode);
  size_t shown = log.find("-- monitor shown"), held_from = log.find("-- pointer held");
  ASSERT_NE(held_from, std::string::npos);
  ASSERT_NE(shown, std::string::npos);
  size_t first = log.find(changing, shown);
  EXPECT_LT(first, held_from) << log;
  EXPECT_EQ(log.find(changing, held_from), std::string::npos);
  EXPECT_EQ(log.find(retrieve, shown), std::string::npos);
  EXPECT_EQ(log.find(changed, shown), std::string::npos) << log;
}

// While a popup stands over the page the polled choice waits: its driver hears nothing until the popup has
// gone, and then hears it again at its interval.
TEST(FormPage, APolledChoiceWaitsWhileAPopupStandsOverItsPage) {
  Bench bench;
  constexpr uint64_t kTickUs = CFormPage::kTickMs * 1000;
  constexpr uint32_t kPopupSeconds = 7;
  unsigned fan_mode = 0;
  bench.m.Schedule(50'000, [&] {
    frontend::CurrentSession()->frame()->OpenLinkedPage(PageOfForm(kMonitorForm));
    CFormPage* monitor = Shown();
    fan_mode = QuestionOf(*monitor, RowOf(*monitor, u"CPU Fan Mode")).question_id;
    std::cerr << "-- popup up\n";
    efi::Ignore(frontend::GuiMessageBoxTimed(0, u"Reading the sensors", kPopupSeconds));
    std::cerr << "-- popup gone\n";
  });
  bench.m.Schedule(50'000 + (kPopupSeconds + 8) * kTickUs,
                   [&] { frontend::CurrentSession()->gui().application().Quit(); });
  std::string log = RunCapturingTheLog(bench);
  ExpectNoPollBetween(log, fan_mode, "-- popup up", "-- popup gone");
}

// While a drop-down list is open over the page, the polled choice is left alone: its driver hears nothing
// until the list is closed again.
TEST(FormPage, APolledChoiceWaitsWhileADropDownListIsOpen) {
  Bench bench;
  constexpr uint64_t kTickUs = CFormPage::kTickMs * 1000;
  unsigned fan_mode = 0;
  gui::COneOfContainer* list = nullptr;
  bench.m.Schedule(50'000, [&] {
    frontend::CurrentSession()->frame()->OpenLinkedPage(PageOfForm(kMonitorForm));
    CFormPage* monitor = Shown();
    size_t row = RowOf(*monitor, u"CPU Fan Mode");
    fan_mode = QuestionOf(*monitor, row).question_id;
    list = ControlOf<gui::COneOfContainer>(monitor->value_node(row));
    ASSERT_NE(list, nullptr);
    list->OpenList();
    std::cerr << "-- list open\n";
  });
  bench.m.Schedule(50'000 + 8 * kTickUs, [&] {
    std::cerr << "-- list closed\n";
    list->CloseList();
  });
  bench.m.Schedule(50'000 + 16 * kTickUs, [&] { frontend::CurrentSession()->gui().application().Quit(); });
  std::string log = RunCapturingTheLog(bench);
  ExpectNoPollBetween(log, fan_mode, "-- list open", "-- list closed");
}
}  // namespace

namespace {

// A memory form of the platform's: a timing and a voltage question, known to the readouts by their prompts'
// string ids.
constexpr uint16_t kCasLatencyPrompt = 2053, kDramVoltagePrompt = 1938, kMemoryForm = 10403;

hii_test::Bytes OneOfWithPrompt(uint16_t prompt, uint16_t qid, uint16_t offset) {
  using namespace ifr_build;
  return Cat(
      {Op_(Op::OneOf, Cat({U16(prompt), U16(prompt), U16(qid), U16(kStore), U16(offset), {0}, {0, 0, 3, 1}}),
           true),
       Option(prompt, 0), Option(prompt, 1), End()});
}

hii_test::Bytes MemoryForms() {
  using namespace ifr_build;
  hii_test::Bytes strings =
      hii_test::Strings("en-US", {hii_test::Skip2(kDramVoltagePrompt - 1), hii_test::Ucs2(u"DRAM Voltage"),
                                  hii_test::Skip2(kCasLatencyPrompt - kDramVoltagePrompt - 1),
                                  hii_test::Ucs2(u"CAS Latency"), hii_test::EndBlock()});
  hii_test::Bytes forms = Package(
      {FormSet(engine::forms::kPlatformSetupClassGuid), VarStore(kStore, 16, "Cfg"),
       Form(kMemoryForm,
            Cat({OneOfWithPrompt(kCasLatencyPrompt, 1, 0), OneOfWithPrompt(kDramVoltagePrompt, 2, 1)})),
       End()});
  efi::Guid guid = hii_test::kListGuid;
  guid.data1 += 9;
  forms[sizeof(efi::HiiPackageHeader) + 2] += 9;
  return hii_test::List({strings, forms}, true, 0, guid);
}

struct Generation {
  static efi::Status Unused(efi::OcRegisterProtocol*) { return EFI_UNSUPPORTED; }
  static efi::Status Read(efi::OcRegisterProtocol*, uint32_t reg, uint8_t* value) {
    *value = 0x81;  // the first generation
    return reg == efi::kOcGenerationRegister ? EFI_SUCCESS : EFI_UNSUPPORTED;
  }
  efi::OcRegisterProtocol protocol{efi::kPublished<&Unused>, efi::kPublished<&Read>};
};
struct Volts {
  static inline uint64_t millivolts = 1350;
  static efi::Status Read(uint64_t* mv) {
    *mv = millivolts;
    return EFI_SUCCESS;
  }
  efi::VoltageProviderProtocol protocol{efi::kPublished<&Read>};
};

std::u16string TextOfValue(const std::vector<uint8_t>& bytes) {
  std::u16string text(bytes.size() / 2, u'\0');
  std::memcpy(text.data(), bytes.data(), text.size() * 2);
  while (!text.empty() && text.back() == u'\0') text.pop_back();
  return text;
}

// A timing question shows a box per channel and a voltage one box, between the prompt and the value: each a
// picture with its reading as its caption, the prompt narrowed to leave them room. The boxes follow the
// hardware at their own period of page ticks.
TEST(FormPage, MemoryQuestionsShowLiveReadoutsBesideTheirValues) {
  Bench bench;
  Generation generation;
  Volts volts;
  bench.m.Install(nullptr, efi::kOcRegisterProtocolGuid, &generation.protocol);
  bench.m.Install(nullptr, efi::kDramVoltageProtocolGuid, &volts.protocol);
  constexpr uint64_t kControllerTimings = 0xF8000000 + (0x18 << 15) + (2 << 12) + 0x094;
  bench.m.hardware().mmio[kControllerTimings] = 1u << 20;
  efi::HiiDatabase* db = engine::Hii().database;
  hii_test::Bytes list = MemoryForms();
  efi::HiiHandle handle = nullptr;
  ASSERT_EQ(db->NewPackageList(db, hii_test::AsList(list), nullptr, &handle), EFI_SUCCESS);
  std::vector<std::u16string> first, later;
  std::vector<uint32_t> box_keys, prompt_keys;
  std::vector<uint8_t> selectors;
  std::unique_ptr<CFormPage> page;
  auto texts = [&] {
    std::vector<std::u16string> out;
    box_keys.clear(), selectors.clear(), prompt_keys.clear();
    for (size_t i = 0; i < page->row_count(); i++) {
      prompt_keys.push_back(page->row_node(i)->first_child()->set_key);
      for (const frontend::GuiItemNode* child = page->row_node(i)->first_child(); child;
           child = child->next())
        if (child->record->item_type == frontend::item_type::kDramReadout) {
          EXPECT_EQ(child->layout, frontend::LayoutType::CaptionPicture);
          box_keys.push_back(child->set_key);
          selectors.push_back(frontend::PayloadOf<frontend::DramReadoutPayload>(*child->record)->selector);
          out.push_back(TextOfValue(ControlOf<gui::CControlContainer>(child)->value()));
        }
    }
    return out;
  };
  bench.m.Schedule(50'000, [&] {
    frontend::CFrontEndSession* session = frontend::CurrentSession();
    page = std::make_unique<CFormPage>(session->gui(), session->geometry(), session->gui().ContentLayer(),
                                       PageOfForm(kMemoryForm), nullptr);
    first = texts();
    Volts::millivolts = 1200;
  });
  // While a pointer button is held (a drag over the page) the readouts stand still.
  struct HeldPointer : gui::IPointerProvider {
    efi::Status Poll(gui::PointerState&) override { return EFI_NOT_READY; }
    bool ButtonHeld() override { return true; }
  } held;
  std::vector<std::u16string> while_held, one_tick;
  constexpr uint64_t kTickUs = CFormPage::kTickMs * 1000,
                     kPeriodUs = CFormPage::kReadoutRefreshTicks * kTickUs;
  bench.m.Schedule(50'000 + kTickUs + 100'000, [&] { one_tick = texts(); });
  bench.m.Schedule(50'000 + kPeriodUs + 100'000, [&] {
    later = texts();
    EXPECT_TRUE(bench.m.SavePng("frontend/form_page_readouts.png"));
    Volts::millivolts = 1100;
    frontend::CurrentSession()->gui().application().SetPointerProvider(&held);
  });
  bench.m.Schedule(50'000 + 2 * kPeriodUs + 200'000, [&] {
    while_held = texts();
    frontend::CurrentSession()->gui().application().SetPointerProvider(nullptr);
    page.reset();
    frontend::CurrentSession()->gui().application().Quit();
  });
  host::Outcome outcome = bench.m.Run([] { return frontend::LaunchGraphicalSetup(nullptr, nullptr); });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  ASSERT_EQ(first.size(), 3u);
  // Kind 1 (a value per channel): boxes 30783 and 30784 for channels A and B, the one-of's prompt 400 wide;
  // kind 255 (a voltage): one 60-wide box, 30788, and a 440-wide prompt.
  EXPECT_EQ(box_keys, (std::vector<uint32_t>{30783, 30784, 30788}));
  EXPECT_EQ(selectors, (std::vector<uint8_t>{0, 1, 255}));
  EXPECT_EQ(prompt_keys, (std::vector<uint32_t>{0x10019, 0x1001C}));
  EXPECT_EQ(first[0], u"2");
  EXPECT_EQ(first[2], u"1.350V");
  // The readouts are read again at their own period, not at every page tick.
  ASSERT_EQ(one_tick.size(), 3u);
  EXPECT_EQ(one_tick[2], u"1.350V");
  ASSERT_EQ(later.size(), 3u);
  EXPECT_EQ(later[2], u"1.200V");
  ASSERT_EQ(while_held.size(), 3u);
  EXPECT_EQ(while_held[2], u"1.200V");
}

// The board reports how many values a question has (its kind n); the driver's own board gives only 1 and 255,
// so the other kinds are checked on the plan alone: n + 1 boxes up to 3, one wide box above, and the
// prompt's set narrowed by n (a caption prompt and a one-of's; other prompts keep theirs).
TEST(FormPage, EveryReadoutKindGetsItsBoxesAndItsNarrowerPrompt) {
  using frontend::pages::AdjustPromptKeyByReadoutCount;
  using frontend::pages::ReadoutPlanOf;
  struct Case {
    uint8_t kind;
    std::vector<uint32_t> boxes;
    std::vector<uint8_t> selectors;
    uint32_t prompt, one_of_prompt;
  };
  const Case cases[] = {
      {0, {30783}, {0}, 0x10013, 0x10018},
      {1, {30783, 30784}, {0, 1}, 0x10014, 0x10019},
      {2, {30783, 30784, 30785}, {0, 1, 2}, 0x10015, 0x1001A},
      {3, {30783, 30784, 30785, 30786}, {0, 1, 2, 3}, 0x10016, 0x1001B},
      {4, {30787}, {4}, 0x10017, 0x1001C},
      {200, {30787}, {200}, 0x10017, 0x1001C},
      {255, {30788}, {255}, 0x10017, 0x1001C},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.kind));
    frontend::pages::ReadoutPlan plan = ReadoutPlanOf(c.kind);
    EXPECT_EQ(std::vector<uint32_t>(plan.box_keys, plan.box_keys + plan.count), c.boxes);
    EXPECT_EQ(std::vector<uint8_t>(plan.selectors, plan.selectors + plan.count), c.selectors);
    EXPECT_EQ(AdjustPromptKeyByReadoutCount(frontend::pages::set_key::kPrompt, c.kind), c.prompt);
    EXPECT_EQ(AdjustPromptKeyByReadoutCount(frontend::pages::set_key::kOneOfPrompt, c.kind), c.one_of_prompt);
    EXPECT_EQ(AdjustPromptKeyByReadoutCount(frontend::pages::set_key::kButtonPrompt, c.kind),
              frontend::pages::set_key::kButtonPrompt);
  }
}

// The page's geometry and colours are its table's: the page under the frame's title on its own picture,
// rows 816 wide placing their parts from x 50, prompts 500 x 25 in white (grey when grayed out) and the
// value after them, a link's button 700 wide with its arrow picture.
TEST(FormPage, ThePageTakesItsTablesPlacesAndColours) {
  Bench bench;
  host::Outcome outcome = bench.Session([&] {
    const frontend::ScreenGeometry& g = frontend::CurrentSession()->geometry();
    auto main = Build(kMainForm);
    gui::CWidget* root = main->root_widget();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->top(), g.Y(56));
    EXPECT_EQ(root->width(), g.X(837));
    EXPECT_EQ(root->height(), g.Y(410));
    const frontend::GuiItemNode* picture = main->root().first_child();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->layout, frontend::LayoutType::Picture);
    EXPECT_EQ(picture->set_key, frontend::pages::set_key::kPagePicture);
    EXPECT_EQ(NodeWidget(picture)->width(), g.X(837));

    size_t row = RowOf(*main, u"System Language");
    const frontend::GuiItemNode* prompt = main->row_node(row)->first_child();
    EXPECT_EQ(NodeWidget(main->row_node(row))->width(), g.X(816));
    EXPECT_EQ(NodeWidget(prompt)->left(), g.X(50));
    EXPECT_EQ(NodeWidget(prompt)->width(), g.X(500));
    EXPECT_EQ(NodeWidget(main->value_node(row))->left(), g.X(550));
    // The date's and the time's values start where the texts' values do: no box shows round them.
    const int32_t value_x = NodeWidget(main->value_node(RowOf(*main, u"BIOS Version")))->AbsoluteX();
    for (const char16_t* clock : {u"System Date", u"System Time"}) {
      auto* field = ControlOf<gui::CDateTimeContainer>(main->value_node(RowOf(*main, clock)));
      ASSERT_NE(field, nullptr);
      EXPECT_EQ(field->valueLabel()->widget()->AbsoluteX(), value_x);
    }
    auto* caption = ControlOf<gui::CControlContainer>(prompt);
    EXPECT_EQ(caption->TextColour(gui::Look::Normal), 0xFFFFFFFFu);
    EXPECT_EQ(caption->TextColour(gui::Look::Disabled), 0xFF727271u);
    EXPECT_EQ(int32_t(caption->FontSize()), g.Y(14));

    // A link row: its button and the arrow picture after it.
    bool link_seen = false;
    for (uint16_t form : {kMainForm, kOverclockingForm, kBootForm}) {
      auto page = Build(form);
      for (size_t i = 0; i < page->row_count() && !link_seen; i++) {
        if (page->link_target(i) == engine::forms::kNoPage) continue;
        link_seen = true;
        const frontend::GuiItemNode* button = page->row_node(i)->first_child();
        EXPECT_EQ(button->layout, frontend::LayoutType::PushButton);
        EXPECT_EQ(NodeWidget(button)->width(), g.X(700));
        EXPECT_EQ(NodeWidget(button)->left(), g.X(35));
        const frontend::GuiItemNode* arrow = button->next();
        ASSERT_NE(arrow, nullptr);
        EXPECT_EQ(arrow->layout, frontend::LayoutType::Picture);
        EXPECT_EQ(arrow->set_key, frontend::pages::set_key::kLinkArrow);
        EXPECT_EQ(NodeWidget(arrow)->left(), g.X(735));
      }
    }
    EXPECT_TRUE(link_seen);
  });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
}

// The formsets of two forms that get no form page: the board's form 10005, and form 1 of
// {80E1202E-2697-4264-9CC9-80762C3E5863}, which is shown only when setup was asked to start on a page.
constexpr efi::Guid kBoardFormset = efi::MakeGuid("7B59104A-C00D-4158-87FF-F04D6396A915"),
                    kStartOnlyFormset = efi::MakeGuid("80E1202E-2697-4264-9CC9-80762C3E5863");

hii_test::Bytes OneFormList(const efi::Guid& formset, uint16_t form, uint8_t list_tag) {
  using namespace ifr_build;
  hii_test::Bytes strings =
      hii_test::Strings("en-US", {hii_test::Ucs2(u"Hidden choice"), hii_test::EndBlock()});
  hii_test::Bytes forms = Package({FormSet(engine::forms::kPlatformSetupClassGuid),
                                   VarStore(kStore, 16, "Cfg"), Form(form, OneOfWithPrompt(1, 1, 0)), End()});
  std::memcpy(&forms[sizeof(efi::HiiPackageHeader) + 2], &formset, sizeof(formset));
  efi::Guid guid = hii_test::kListGuid;
  guid.data1 += list_tag;
  return hii_test::List({strings, forms}, true, 0, guid);
}

uint16_t PageOfFormIn(const efi::Guid& formset, uint16_t form) {
  const engine::forms::ParseTables& t = engine::forms::Tables();
  for (uint32_t i = 1; i < engine::forms::PageCount(); i++)
    if (const engine::forms::ParsedPage* page = engine::forms::Page(i);
        page && page->record.form_id == form && page->record.formset_index < t.class_count &&
        t.classes[page->record.formset_index].guid == formset)
      return uint16_t(i);
  ADD_FAILURE() << "no page of form " << form;
  return 0;
}

TEST(FormPage, TheNeverShownFormAndTheStartOnlyFormGetNoFormPage) {
  Bench bench;
  efi::HiiDatabase* db = engine::Hii().database;
  hii_test::Bytes never = OneFormList(kBoardFormset, 10005, 21),
                  start_only = OneFormList(kStartOnlyFormset, 1, 22);
  efi::HiiHandle handles[2] = {};
  ASSERT_EQ(db->NewPackageList(db, hii_test::AsList(never), nullptr, &handles[0]), EFI_SUCCESS);
  ASSERT_EQ(db->NewPackageList(db, hii_test::AsList(start_only), nullptr, &handles[1]), EFI_SUCCESS);
  host::Outcome outcome = bench.Session([&] {
    frontend::CFrontEndSession* session = frontend::CurrentSession();
    auto build = [&](uint16_t page) {
      return std::make_unique<CFormPage>(session->gui(), session->geometry(), session->gui().ContentLayer(),
                                         page, nullptr);
    };
    uint16_t& start = engine::MutableTables().start_page;
    const uint16_t named = start;
    start = 0;
    for (uint16_t page : {PageOfFormIn(kBoardFormset, 10005), PageOfFormIn(kStartOnlyFormset, 1)}) {
      EXPECT_FALSE(CFormPage::HasFormPage(page));
      auto shown = build(page);
      EXPECT_EQ(shown->root_widget(), nullptr);
      EXPECT_EQ(shown->row_count(), 0u);
      EXPECT_FALSE(shown->RebuildDynamicNodes());
    }
    // With a start page named, form 1 of that form set is a page like the others.
    start = PageOfFormIn(kStartOnlyFormset, 1);
    EXPECT_TRUE(CFormPage::HasFormPage(start));
    auto shown = build(start);
    EXPECT_NE(shown->root_widget(), nullptr);
    EXPECT_EQ(shown->row_count(), 1u);
    EXPECT_FALSE(CFormPage::HasFormPage(PageOfFormIn(kBoardFormset, 10005)));
    start = named;
  });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
}

}  // namespace

namespace {

// The Exit page's rows are special actions: each one reaches its own save command, and only that one.
TEST(FormPage, EachExitRowRunsItsOwnSaveCommand) {
  Bench bench;
  static std::vector<std::string> ran;
  ran.clear();
  engine::SaveServices save;
  save.confirm_save_and_exit = [] { ran.push_back("save and exit"); };
  save.confirm_exit_without_saving = [] { ran.push_back("exit without saving"); };
  save.confirm_save_changes = [] { ran.push_back("save changes"); };
  save.confirm_load_previous = [] { ran.push_back("load previous"); };
  save.confirm_load_defaults = [] { ran.push_back("load defaults"); };
  save.confirm_save_user_defaults = [] { ran.push_back("save user defaults"); };
  save.confirm_restore_user_defaults = [] { ran.push_back("restore user defaults"); };
  engine::BindSaveServices(save);
  constexpr uint16_t kExitForm = 10018;
  const std::pair<std::u16string_view, std::string_view> kRows[] = {
      {u"Save & Exit Setup", "save and exit"},
      {u"Exit Without Saving", "exit without saving"},
      {u"Save Setup Values", "save changes"},
      {u"Load Previous Values", "load previous"},
      {u"Load Optimized Defaults", "load defaults"},
      {u"Save Values as User Defaults", "save user defaults"},
      {u"Restore User Defaults", "restore user defaults"},
  };
  std::vector<std::vector<std::string>> seen;
  bench.m.Schedule(50'000,
                   [] { frontend::CurrentSession()->frame()->OpenLinkedPage(PageOfForm(kExitForm)); });
  uint64_t t = 100'000;
  for (const auto& row : kRows) {
    const auto& [prompt, command] = row;
    bench.m.Schedule(t, [prompt = prompt] {
      ran.clear();
      Shown()->FocusRow(RowOf(*Shown(), prompt));
    });
    t = Keys(bench, t + 30'000, {kEnter});
    bench.m.Schedule(t + 30'000, [&seen] { seen.push_back(ran); });
    t += 60'000;
  }
  bench.m.Schedule(t, [] { frontend::CurrentSession()->gui().application().Quit(); });
  host::Outcome outcome = bench.m.Run([] { return frontend::LaunchGraphicalSetup(nullptr, nullptr); });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  ASSERT_EQ(seen.size(), std::size(kRows));
  for (size_t i = 0; i < seen.size(); i++)
    EXPECT_EQ(seen[i], std::vector<std::string>{std::string(kRows[i].second)}) << "row " << i;
}

}  // namespace

namespace {

// My Favorite's rows belong to the board's own form of that id: a form of another form set numbered alike
// shows only its own questions.
TEST(FormPage, FavoriteRowsOnlyOnTheBoardsOwnForm) {
  constexpr uint16_t kMyFavoriteForm = 10003;
  Bench bench;
  size_t own = 0, foreign = 0;
  host::Outcome outcome = bench.Session([&] {
    frontend::CFrontEndSession* session = frontend::CurrentSession();
    uint16_t number = PageOfForm(kMyFavoriteForm);
    auto rows = [&] {
      CFormPage page(session->gui(), session->geometry(), session->gui().ContentLayer(), number, nullptr);
      return page.row_count();
    };
    // One favourite: a one-of of the board's Main form.
    const engine::forms::ParsedPage* main = engine::forms::Page(PageOfForm(kMainForm));
    frontend::board::FavoriteList& list = frontend::board::Favorites();
    list.Clear();
    for (uint32_t i = 0; main && i < main->record.control_count && !list.count(); i++)
      if (const engine::SetupControlRecord* c = main->controls[i];
          c && !frontend::board::IsListQuestion(*c) &&
          engine::forms::ControlType(c->control_type & engine::forms::kControlTypeMask) ==
              engine::forms::ControlType::OneOf)
        list.Add(frontend::board::FavoriteOf(*c));
    ASSERT_EQ(list.count(), 1u);
    own = rows();
    const engine::forms::ParseTables& tables = engine::forms::Tables();
    uint16_t formset = engine::forms::Page(number)->record.formset_index;
    ASSERT_LT(formset, tables.class_count);
    efi::Guid& guid = tables.classes[formset].guid;
    guid.data1 ^= 1;  // the same forms, published by another driver
    foreign = rows();
    guid.data1 ^= 1;
    list.Clear();
  });
  frontend::board::Favorites().Release();
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_GT(own, foreign);
}

}  // namespace
