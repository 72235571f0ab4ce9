// Form pages on the reference board's forms: every kind of row shows its question's value, editing through
// the keys writes the variable cache, conditions follow the values, and what a question refuses is never
// stored.
#include <gtest/gtest.h>

#include <cstring>

#include "frontend/pages/setup_nodes.h"
#include "frontend/tree/item_event_handler.h"
#include "frontend/tree/item_types.h"
#include "gui/toolkit/containers/control_row_container.h"
#include "tests/frontend/form_page_fixture.h"

namespace {

using namespace form_page_test;

// A built page's nodes carry no pending redraw level: a level names only what changed since the controls
// were filled, and a change of a condition reaches the controls through it and is cleared.
TEST(FormPage, ALevelCarriesOnlyWhatChangedAndIsClearedOnceShown) {
  Bench bench;
  host::Outcome outcome = bench.Session([&] {
    auto oc = Build(kOverclockingForm);
    auto pending = [&] {
      size_t count = 0;
      frontend::ForEachNode(const_cast<frontend::GuiItemNode*>(&oc->root()), [&](frontend::GuiItemNode& n) {
        if (n.redraw != frontend::RedrawLevel::None) count++;
      });
      return count;
    };
    EXPECT_EQ(pending(), 0u);
    size_t voltage = RowOf(*oc, u"CPU Core Voltage (mV)");
    auto* box = ControlOf<gui::CEditBoxContainer>(oc->value_node(voltage));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->state(), gui::ControlState::Disabled);
    oc->Refresh();
    EXPECT_EQ(pending(), 0u);
    EXPECT_EQ(box->state(), gui::ControlState::Disabled);
  });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
}

// What a row shows is its nodes' text: each prompt and value control shows what its node's record holds,
// on a form of plain questions and on one of list elements (the places of the boot order), and a value
// changed behind the page reaches its control through its node at the next refresh.
TEST(FormPage, EveryTextOnARowIsHeldByItsNode) {
  Bench bench;
  host::Outcome outcome = bench.Session([&] {
    auto held_by_nodes = [](const CFormPage& page) {
      size_t texts = 0;
      for (size_t i = 0; i < page.row_count(); i++)
        for (const frontend::GuiItemNode* child = page.row_node(i)->first_child(); child;
             child = child->next()) {
          gui::CControlContainer* control = child->control();
          if (!control || !control->AsStyled() || !child->value_type) continue;
          EXPECT_EQ(child->record->text, control->value()) << "row " << i << " set " << child->set_key;
          texts++;
        }
      return texts;
    };
    for (uint16_t form : {kMainForm, kBootForm}) {
      auto page = Build(form);
      EXPECT_GT(held_by_nodes(*page), page->row_count()) << "form " << form;
    }
    auto oc = Build(kOverclockingForm);
    size_t ratio = RowOf(*oc, u"Minimum CPU Ratio");
    const engine::SetupControlRecord& q = QuestionOf(*oc, ratio);
    uint64_t changed = CachedNumber(q) + 1;
    ASSERT_EQ(engine::SetCachedVariableBytesQuiet(q.variable_id, engine::forms::GetQuestionOffset(&q),
                                                  engine::forms::GetControlValueWidth(&q), &changed),
              EFI_SUCCESS);
    oc->Refresh();
    auto* box = ControlOf<gui::CEditBoxContainer>(oc->value_node(ratio));
    ASSERT_NE(box, nullptr);
    std::string digits = std::to_string(changed);
    EXPECT_EQ(box->CommittedText(), std::u16string(digits.begin(), digits.end()));
    EXPECT_EQ(oc->value_node(ratio)->record->text, box->value());
    EXPECT_EQ(oc->value_node(ratio)->redraw, frontend::RedrawLevel::None);
    held_by_nodes(*oc);
  });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
}

TEST(FormPage, EveryKindOfRowShowsItsQuestion) {
  Bench bench;
  host::Outcome outcome = bench.Session([&] {
    auto main = Build(kMainForm);
    // A one-of shows its current option; a TEXT statement its second string; ":--:" is a rule.
    auto* language = ControlOf<gui::COneOfContainer>(main->value_node(RowOf(*main, u"System Language")));
    ASSERT_NE(language, nullptr);
    EXPECT_EQ(language->text(), u"English");
    auto* version = ControlOf<gui::CCaptionContainer>(main->value_node(RowOf(*main, u"BIOS Version")));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text(), u"4801");
    size_t rules = 0;
    for (size_t i = 0; i < main->row_count(); i++)
      if (main->row_node(i)->first_child()->layout == frontend::LayoutType::Separator) {
        rules++;
        EXPECT_EQ(main->value_node(i), nullptr);
      }
    EXPECT_EQ(rules, 1u);
    // The date comes from the clock the question names, as month/day/year.
    efi::Time now{};
    ASSERT_EQ(platform::Runtime().GetTime(&now, nullptr), EFI_SUCCESS);
    auto* date = ControlOf<gui::CDateTimeContainer>(main->value_node(RowOf(*main, u"System Date")));
    ASSERT_NE(date, nullptr);
    auto digits = [](unsigned v, size_t n) {
      std::u16string s(n, u'0');
      for (size_t i = n; i-- > 0; v /= 10) s[i] = char16_t(u'0' + v % 10);
      return s;
    };
    EXPECT_EQ(date->valueLabel()->text(),
              digits(now.month, 2) + u"/" + digits(now.day, 2) + u"/" + digits(now.year, 4));

    // A number shows its stored value, grayed while its condition says so; a suppressed one is hidden.
    auto oc = Build(kOverclockingForm);
    size_t voltage = RowOf(*oc, u"CPU Core Voltage (mV)");
    auto* box = ControlOf<gui::CEditBoxContainer>(oc->value_node(voltage));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->CommittedText(), u"1200");
    EXPECT_EQ(oc->row_node(voltage)->record->access, AccessState::Grayed);
    EXPECT_FALSE(RowShown(*oc, RowOf(*oc, u"CPU Ratio")));
    auto* offset = ControlOf<gui::CEditBoxContainer>(oc->value_node(RowOf(*oc, u"CPU Voltage Offset (mV)")));
    ASSERT_NE(offset, nullptr);
    EXPECT_EQ(offset->constraints()->min, -200);

    // A checkbox is a switch; a string shows its text; a password shows whether one is set, never what it
    // holds; a link shows only its button.
    auto boot = Build(kBootForm);
    auto* fast = ControlOf<gui::CToggleSwitchContainer>(boot->value_node(RowOf(*boot, u"Fast Boot")));
    ASSERT_NE(fast, nullptr);
    EXPECT_FALSE(fast->on());
    // An order is shown in its stored order.
    auto* order = ControlOf<gui::CCaptionContainer>(boot->value_node(RowOf(*boot, u"Boot Device Priority")));
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->text(), u"Hard Disk, USB Device, CD/DVD, Network, UEFI Shell");
    auto network = Build(kNetworkForm);
    auto* host_name = ControlOf<gui::CEditBoxContainer>(network->value_node(RowOf(*network, u"Host Name")));
    ASSERT_NE(host_name, nullptr);
    EXPECT_EQ(host_name->CommittedText(), u"refboard");
    auto security = Build(kSecurityForm);
    size_t password = RowOf(*security, u"Administrator Password");
    auto* state = ControlOf<gui::CCaptionContainer>(security->value_node(password));
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->text(), u"Not Installed");
    EXPECT_EQ(security->row_node(password)->first_child()->layout, frontend::LayoutType::PushButton);
    auto advanced = Build(kAdvancedForm);
    size_t link = RowOf(*advanced, u"CPU Configuration");
    EXPECT_EQ(advanced->value_node(link), nullptr);
    EXPECT_EQ(advanced->link_target(link), PageOfForm(kCpuForm));
    EXPECT_TRUE(bench.m.SavePng("frontend/form_page_alone.png"));
  });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
}

TEST(FormPage, KeysEditAOneOfANumberACheckboxAndAString) {
  Bench bench;
  struct Seen {
    uint64_t mode = 0, ratio = 0, fast_boot = 0;
    bool ratio_hidden_before = false, ratio_shown_after = false, voltage_grayed_after = true;
    std::vector<uint8_t> host_name;
    size_t focused = 0;
  } seen;
  // Overclocking, the tab right of Main: the ratio mode is focused first; Manual shows the ratio and ungrays
  // the voltage.
  uint64_t t = Keys(bench, 50'000, {kRight});
  bench.m.Schedule(t, [&] {
    CFormPage* oc = Shown();
    seen.ratio_hidden_before = !RowShown(*oc, RowOf(*oc, u"CPU Ratio"));
    seen.focused = oc->focused_row();
  });
  t = Keys(bench, t + 10'000, {kEnter, kDown, kEnter});
  bench.m.Schedule(t, [&] {
    CFormPage* oc = Shown();
    seen.mode = CachedNumber(QuestionOf(*oc, RowOf(*oc, u"CPU Ratio Mode")));
    seen.ratio_shown_after = RowShown(*oc, RowOf(*oc, u"CPU Ratio"));
    seen.voltage_grayed_after =
        oc->row_node(RowOf(*oc, u"CPU Core Voltage (mV)"))->record->access == AccessState::Grayed;
  });
  // Down to the ratio, then a number typed over the shown one; 99 is past its maximum and refused.
  t = Keys(bench, t + 10'000, {kDown, Char(u'4'), Char(u'0'), kEnter, Char(u'9'), Char(u'9'), kEnter});
  bench.m.Schedule(t, [&] {
    CFormPage* oc = Shown();
    seen.ratio = CachedNumber(QuestionOf(*oc, RowOf(*oc, u"CPU Ratio")));
    EXPECT_TRUE(bench.m.SavePng("frontend/form_page_overclocking.png"));
    frontend::CurrentSession()->frame()->OpenLinkedPage(PageOfForm(kBootForm));
    CFormPage* boot = Shown();
    boot->FocusRow(RowOf(*boot, u"Fast Boot"));
  });
  t = Keys(bench, t + 10'000, {kEnter});
  bench.m.Schedule(t, [&] {
    CFormPage* boot = Shown();
    seen.fast_boot = CachedNumber(QuestionOf(*boot, RowOf(*boot, u"Fast Boot")));
    EXPECT_TRUE(bench.m.SavePng("frontend/form_page_boot.png"));
    frontend::CurrentSession()->frame()->OpenLinkedPage(PageOfForm(kNetworkForm));
    CFormPage* network = Shown();
    network->FocusRow(RowOf(*network, u"Network Stack"));
  });
  // The host name is grayed while the stack is off: IPv4 first, then the name.
  t = Keys(bench, t + 10'000, {kEnter, kDown, kEnter, kDown, Char(u'p'), Char(u'c'), kEnter});
  bench.m.Schedule(t, [&] {
    CFormPage* network = Shown();
    seen.host_name = Cached(QuestionOf(*network, RowOf(*network, u"Host Name")));
    EXPECT_TRUE(bench.m.SavePng("frontend/form_page_network.png"));
    frontend::CurrentSession()->gui().application().Quit();
  });
  host::Outcome outcome = bench.m.Run([] { return frontend::LaunchGraphicalSetup(nullptr, nullptr); });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_TRUE(seen.ratio_hidden_before);
  EXPECT_EQ(seen.focused, 1u);
  EXPECT_EQ(seen.mode, 1u);
  EXPECT_TRUE(seen.ratio_shown_after);
  EXPECT_FALSE(seen.voltage_grayed_after);
  EXPECT_EQ(seen.ratio, 40u);
  EXPECT_EQ(seen.fast_boot, 1u);
  // The new name, then zeros to the question's width: nothing of "refboard" stays behind it.
  ASSERT_EQ(seen.host_name.size(), 64u);
  EXPECT_EQ(seen.host_name[0], 'p');
  EXPECT_EQ(seen.host_name[2], 'c');
  EXPECT_EQ(std::count(seen.host_name.begin() + 4, seen.host_name.end(), 0), 60);
}

// A driver that answers CHANGING with an error keeps its setting: the refusal is told with its cause.
efi::Status RefuseChanges(const efi::HiiConfigAccess*, uint64_t action, efi::QuestionId, uint8_t,
                          efi::IfrTypeValue*, uint64_t*) {
  return action == efi::browser_action::kChanging ? EFI_ACCESS_DENIED : EFI_SUCCESS;
}

TEST(FormPage, AnOrderIsReorderedFromItsPromptAndADriversRefusalIsShown) {
  Bench bench;
  struct Seen {
    std::vector<uint8_t> order;
    bool list_up = false, box_up = false, box_gone = false;
    uint64_t mode = 99;
  } seen;
  efi::HiiConfigAccess refusing{};
  efi::Handle driver = nullptr;
  void* access = nullptr;
  bench.m.Schedule(50'000, [&] {
    frontend::CurrentSession()->frame()->OpenLinkedPage(PageOfForm(kBootForm));
    Shown()->FocusRow(RowOf(*Shown(), u"Boot Device Priority"));
  });
  // Enter opens the list of the entries; the third (CD/DVD) goes first.
  uint64_t t = Keys(bench, 100'000, {kEnter});
  bench.m.Schedule(t + 50'000, [&] { seen.list_up = frontend::ModalDialogActive(); });
  t = Keys(bench, t + 100'000, {kDown, kDown, kEnter});
  bench.m.Schedule(t + 50'000, [&] {
    seen.order = Cached(QuestionOf(*Shown(), RowOf(*Shown(), u"Boot Device Priority")));
    EXPECT_TRUE(bench.m.SavePng("frontend/form_page_order.png"));
    // The board's driver refuses from here on.
    frontend::CurrentSession()->frame()->OpenLinkedPage(PageOfForm(kOverclockingForm));
    const auto& mode = QuestionOf(*Shown(), RowOf(*Shown(), u"CPU Ratio Mode"));
    efi::HiiDatabase* db = engine::Hii().database;
    ASSERT_EQ(
        db->GetPackageListHandle(db, reinterpret_cast<efi::HiiHandle>(uintptr_t(mode.hii_handle)), &driver),
        EFI_SUCCESS);
    ASSERT_EQ(platform::Boot().HandleProtocol(driver, &efi::kHiiConfigAccessProtocolGuid, &access),
              EFI_SUCCESS);
    refusing = *static_cast<efi::HiiConfigAccess*>(access);
    refusing.Callback = efi::kPublished<&RefuseChanges>;
    ASSERT_EQ(platform::Boot().ReinstallProtocolInterface(driver, &efi::kHiiConfigAccessProtocolGuid, access,
                                                          &refusing),
              EFI_SUCCESS);
    Shown()->FocusRow(RowOf(*Shown(), u"CPU Ratio Mode"));
  });
  // Manual: refused, and a box says so until Enter.
  t = Keys(bench, t + 150'000, {kEnter, kDown, kEnter});
  bench.m.Schedule(t + 50'000, [&] {
    seen.box_up = frontend::ModalDialogActive();
    EXPECT_TRUE(bench.m.SavePng("frontend/form_page_refused.png"));
  });
  t = Keys(bench, t + 100'000, {kEnter});
  bench.m.Schedule(t + 50'000, [&] {
    seen.box_gone = !frontend::ModalDialogActive();
    seen.mode = CachedNumber(QuestionOf(*Shown(), RowOf(*Shown(), u"CPU Ratio Mode")));
    // The board's own answers again, for its stop.
    EXPECT_EQ(platform::Boot().ReinstallProtocolInterface(driver, &efi::kHiiConfigAccessProtocolGuid,
                                                          &refusing, access),
              EFI_SUCCESS);
    frontend::CurrentSession()->gui().application().Quit();
  });
  host::Outcome outcome = bench.m.Run([] { return frontend::LaunchGraphicalSetup(nullptr, nullptr); });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_TRUE(seen.list_up);
  EXPECT_EQ(seen.order, (std::vector<uint8_t>{2, 1, 3, 4, 5}));
  EXPECT_TRUE(seen.box_up);
  EXPECT_TRUE(seen.box_gone);
  EXPECT_EQ(seen.mode, 0u);
  EXPECT_TRUE(bench.m.LogContains("refused: Access Denied"));
}

// A value that the form warns about is kept; the warning's text is shown until Enter. A value inside the
// limit is stored without a word.
TEST(FormPage, AWarnedValueIsStoredAndItsWarningShown) {
  Bench bench;
  constexpr char16_t kShutdown[] = u"Shutdown Temperature (°C)";
  struct Seen {
    bool box_up = false, box_gone = false, quiet_after = false;
    uint64_t warned = 0, plain = 0;
  } seen;
  bench.m.Schedule(50'000, [&] {
    frontend::CurrentSession()->frame()->OpenLinkedPage(PageOfForm(kMonitorForm));
    Shown()->FocusRow(RowOf(*Shown(), kShutdown));
  });
  uint64_t t = Keys(bench, 100'000, {Char(u'1'), Char(u'0'), Char(u'5'), kEnter});
  bench.m.Schedule(t + 50'000, [&] {
    seen.box_up = frontend::ModalDialogActive();
    seen.warned = CachedNumber(QuestionOf(*Shown(), RowOf(*Shown(), kShutdown)));
    EXPECT_TRUE(bench.m.SavePng("frontend/form_page_warning.png"));
  });
  t = Keys(bench, t + 100'000, {kEnter});
  bench.m.Schedule(t + 50'000, [&] { seen.box_gone = !frontend::ModalDialogActive(); });
  t = Keys(bench, t + 100'000, {Char(u'9'), Char(u'0'), kEnter});
  bench.m.Schedule(t + 50'000, [&] {
    seen.quiet_after = !frontend::ModalDialogActive();
    seen.plain = CachedNumber(QuestionOf(*Shown(), RowOf(*Shown(), kShutdown)));
    frontend::CurrentSession()->gui().application().Quit();
  });
  host::Outcome outcome = bench.m.Run([] { return frontend::LaunchGraphicalSetup(nullptr, nullptr); });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_TRUE(seen.box_up);
  EXPECT_EQ(seen.warned, 105u);
  EXPECT_TRUE(seen.box_gone);
  EXPECT_TRUE(seen.quiet_after);
  EXPECT_EQ(seen.plain, 90u);
  // One warning: the value inside the limit made none.
  const std::string log = bench.m.DebugLog();
  size_t warnings = 0;
  for (size_t at = log.find("Setup: warning of question"); at != std::string::npos;
       at = log.find("Setup: warning of question", at + 1))
    warnings++;
  EXPECT_EQ(warnings, 2u);  // shown, told
}

// A warning with a time-out (DRAM voltage: 10 s) stays up through its seconds and then closes by itself,
// with no key; the value is kept.
TEST(FormPage, ATimedWarningClosesByItselfWhenItsSecondsAreUp) {
  Bench bench;
  constexpr char16_t kDramVoltage[] = u"DRAM Voltage (mV)";
  constexpr uint64_t kSecond = 1'000'000;
  struct Seen {
    bool up_at_once = false, up_before_end = false, gone_after = false;
    uint64_t voltage = 0;
  } seen;
  bench.m.Schedule(50'000, [&] {
    frontend::CurrentSession()->frame()->OpenLinkedPage(PageOfForm(kOverclockingForm));
    EXPECT_TRUE(Shown()->FocusRow(RowOf(*Shown(), kDramVoltage)));
  });
  uint64_t t = Keys(bench, 100'000, {Char(u'1'), Char(u'4'), Char(u'5'), Char(u'0'), kEnter});
  bench.m.Schedule(t + 3 * kSecond, [&] {
    seen.up_at_once = frontend::ModalDialogActive();
    EXPECT_TRUE(bench.m.SavePng("frontend/form_page_timed_warning.png"));
  });
  bench.m.Schedule(t + 9 * kSecond, [&] { seen.up_before_end = frontend::ModalDialogActive(); });
  bench.m.Schedule(t + 11 * kSecond, [&] {
    seen.gone_after = !frontend::ModalDialogActive();
    seen.voltage = CachedNumber(QuestionOf(*Shown(), RowOf(*Shown(), kDramVoltage)));
    frontend::CurrentSession()->gui().application().Quit();
  });
  host::Outcome outcome = bench.m.Run([] { return frontend::LaunchGraphicalSetup(nullptr, nullptr); });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_TRUE(seen.up_at_once);
  EXPECT_TRUE(seen.up_before_end);
  EXPECT_TRUE(seen.gone_after);
  EXPECT_EQ(seen.voltage, 1450u);
  EXPECT_TRUE(bench.m.LogContains("Setup: message box timed out"));
}

TEST(FormPage, TheResetButtonPutsBackItsStoresDefaults) {
  constexpr uint16_t kExitForm = 10018;
  Bench bench;
  uint64_t wait = 0;
  bench.m.Schedule(50'000, [&] {
    frontend::CurrentSession()->frame()->OpenLinkedPage(PageOfForm(kExitForm));
    EXPECT_TRUE(Shown()->FocusRow(RowOf(*Shown(), u"Load Manufacturing Defaults")));
  });
  uint64_t t = Keys(bench, 100'000, {kEnter});
  bench.m.Schedule(t + 50'000, [&] {
    frontend::CurrentSession()->frame()->OpenLinkedPage(PageOfForm(kBootForm));
    wait = CachedNumber(QuestionOf(*Shown(), RowOf(*Shown(), u"Setup Key Wait (seconds)")));
    frontend::CurrentSession()->gui().application().Quit();
  });
  host::Outcome outcome = bench.m.Run([] { return frontend::LaunchGraphicalSetup(nullptr, nullptr); });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_EQ(wait, 1u);  // the manufacturing default; the standard one is 10
}

// Main's date and time are edited in place: Enter opens the control's editor (the row grows to hold it), Up
// steps the selected field, Enter sets the clock; the row is its own height again after.
TEST(FormPage, TheDateAndTimeRowsSetTheClockInTheirOwnEditors) {
  Bench bench;
  efi::Time before{}, after{};
  int32_t rest_height = 0, open_height = 0, closed_height = 0;
  bool dialog_opened = false, escaped = false;
  bench.m.Schedule(40'000, [&] {
    ASSERT_EQ(platform::Runtime().GetTime(&before, nullptr), EFI_SUCCESS);
    rest_height = NodeWidget(Shown()->row_node(RowOf(*Shown(), u"System Date")))->height();
    EXPECT_TRUE(bench.m.SavePng("frontend/form_page_main.png"));
  });
  constexpr std::pair<uint16_t, char16_t> kUp{efi::scan::kUp, 0};
  // The date row has the focus when Main opens: its day goes one up.
  uint64_t t = Keys(bench, 50'000, {kEnter, kUp});
  bench.m.Schedule(t, [&] {
    open_height = NodeWidget(Shown()->row_node(RowOf(*Shown(), u"System Date")))->height();
    EXPECT_TRUE(bench.m.SavePng("frontend/form_page_date_editor.png"));
  });
  // Set, then the time row below: its hour goes one up. Esc in an editor closes it and is not the frame's.
  constexpr std::pair<uint16_t, char16_t> kEsc{efi::scan::kEsc, 0};
  t = Keys(bench, t + 10'000, {kEnter, kDown, kEnter, kEsc});
  bench.m.Schedule(t, [&] {
    escaped = !ControlOf<gui::CDateTimeContainer>(Shown()->value_node(RowOf(*Shown(), u"System Time")))
                   ->editing() &&
              !bench.m.LogContains("Setup: exit question shown");
  });
  t = Keys(bench, t + 10'000, {kEnter, kUp, kEnter});
  bench.m.Schedule(t + 10'000, [&] {
    closed_height = NodeWidget(Shown()->row_node(RowOf(*Shown(), u"System Date")))->height();
    ASSERT_EQ(platform::Runtime().GetTime(&after, nullptr), EFI_SUCCESS);
    // The header's clock opens the date and time dialog for both at once.
    const gui::CWidget* clock = frontend::CurrentSession()->frame()->clock()->widget();
    frontend::test::FakePointer::x = clock->AbsoluteX() + clock->width() / 2,
    frontend::test::FakePointer::y = clock->AbsoluteY() + 10;
    frontend::test::FakePointer::event = efi::PointerEvent::kLeftHeld;
  });
  bench.m.Schedule(t + 40'000, [] { frontend::test::FakePointer::event = efi::PointerEvent::kMove; });
  bench.m.Schedule(t + 120'000, [&] {
    dialog_opened = bench.m.LogContains("Setup: date and time dialog");
    frontend::CurrentSession()->gui().application().Quit();
  });
  host::Outcome outcome = bench.m.Run([] { return frontend::LaunchGraphicalSetup(nullptr, nullptr); });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  uint8_t last_day = frontend::DaysInMonth(before.year, before.month);
  EXPECT_EQ(after.day, before.day == last_day ? 1 : before.day + 1);
  EXPECT_EQ(after.month, before.month);
  EXPECT_EQ(after.year, before.year);
  EXPECT_EQ(after.hour, (before.hour + 1) % 24);
  EXPECT_GT(open_height, rest_height);
  EXPECT_EQ(closed_height, rest_height);
  EXPECT_TRUE(dialog_opened);
  EXPECT_TRUE(escaped);
}

// The editor lets its month step past the day's month length; the clock is given the month's last day, which
// it takes (a 31 April it would refuse).
TEST(FormPage, ADateSetPastItsMonthsLastDayGetsThatDay) {
  Bench bench;
  efi::Time set{};
  efi::Time march31{};
  march31.year = 2026, march31.month = 3, march31.day = 31, march31.hour = 10;
  bench.m.SetCalendar(march31);
  constexpr std::pair<uint16_t, char16_t> kUp{efi::scan::kUp, 0};
  uint64_t t = Keys(bench, 50'000, {kEnter, kRight, kUp, kEnter});  // the day's field, the month's, April
  bench.m.Schedule(t + 10'000, [&] {
    ASSERT_EQ(platform::Runtime().GetTime(&set, nullptr), EFI_SUCCESS);
    frontend::CurrentSession()->gui().application().Quit();
  });
  host::Outcome outcome = bench.m.Run([] { return frontend::LaunchGraphicalSetup(nullptr, nullptr); });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_EQ(set.month, 4);
  EXPECT_EQ(set.day, 30);
  EXPECT_EQ(set.year, 2026);
}

// With the board's keyboard present, a click on a string box brings it up; a key clicked on it types into the
// box through the console, and the page below never sees that press.
TEST(FormPage, TheOnScreenKeyboardTypesIntoTheBoxThatAskedForIt) {
  Bench bench;
  ASSERT_EQ(board::StartSoftKeyboard(bench.m.driver_image(), bench.m.table()), EFI_SUCCESS);
  using frontend::test::FakePointer;
  auto press = [&](int32_t x, int32_t y, uint64_t at) {
    bench.m.Schedule(at, [x, y] { FakePointer::x = x, FakePointer::y = y; });
    bench.m.Schedule(at + 20'000, [] { FakePointer::event = efi::PointerEvent::kLeftHeld; });
    bench.m.Schedule(at + 40'000, [] { FakePointer::event = efi::PointerEvent::kMove; });
  };
  std::u16string typed;
  bool shown = false, box_focused = false;
  bench.m.Schedule(40'000, [&] {
    frontend::CurrentSession()->frame()->OpenLinkedPage(PageOfForm(kNetworkForm));
    CFormPage* network = Shown();
    const auto& stack = QuestionOf(*network, RowOf(*network, u"Network Stack"));
    uint8_t ipv4 = 1;
    ASSERT_EQ(
        engine::SetCachedVariableBytes(stack.variable_id, engine::forms::GetQuestionOffset(&stack), 1, &ipv4),
        EFI_SUCCESS);
    network->Refresh();
    const gui::CWidget* box = NodeWidget(network->value_node(RowOf(*network, u"Host Name")));
    press(box->AbsoluteX() + 20, box->AbsoluteY() + box->height() / 2, 0);
  });
  // The first key of the full layout, "1": the keyboard's own place, then its 4-pixel edge.
  bench.m.Schedule(150'000, [&] {
    gui::CSoftKeyboardBridge* keyboard = frontend::CurrentSession()->keyboard();
    shown = keyboard->visible();
    gui::CSoftKeyboardBridge::Box k = keyboard->KeyboardBox();
    press(k.x + 20, k.y + 20, 0);
  });
  bench.m.Schedule(300'000, [&] {
    auto* box = ControlOf<gui::CEditBoxContainer>(Shown()->value_node(RowOf(*Shown(), u"Host Name")));
    typed = box->label()->text();
    box_focused = box->focused();
    frontend::CurrentSession()->gui().application().Quit();
  });
  host::Outcome outcome = bench.m.Run([] { return frontend::LaunchGraphicalSetup(nullptr, nullptr); });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_TRUE(shown);
  EXPECT_EQ(typed, u"1");
  EXPECT_TRUE(box_focused);
}

// The edits of a user at the keys: a one-of of three options, a number out of its range (a box says so and
// the old value stays), a string typed past its width (cut at its width; the bytes behind it are not
// touched). The cache takes each value; storage waits for a save.
TEST(FormPage, OneOfNumberAndStringAtTheKeys) {
  Bench bench;
  const efi::Guid oc_guid = efi::MakeGuid("3E500872-BBD3-41FA-B5C5-923A34F1D148");
  constexpr size_t kVoltageMode = 6, kHostName = 0x60, kHostNameBytes = 64;
  struct Seen {
    std::u16string mode_text, ratio_text;
    uint64_t mode = 0, ratio = 0;
    std::optional<std::vector<uint8_t>> stored_before, stored_after;
    bool box_shown = false, ratio_focused = false;
    std::vector<uint8_t> host_name;
    uint8_t after_host_name = 0, after_host_name_before = 0;
    std::u16string host_text;
  } seen;
  uint64_t t = Keys(bench, 50'000, {kRight});
  bench.m.Schedule(t, [&] {
    seen.stored_before = bench.m.Variable(u"OcSetup", oc_guid);
    Shown()->FocusRow(RowOf(*Shown(), u"CPU Voltage Mode"));
  });
  t = Keys(bench, t + 10'000, {kEnter, kDown, kDown, kEnter});
  bench.m.Schedule(t, [&] {
    CFormPage* oc = Shown();
    size_t row = RowOf(*oc, u"CPU Voltage Mode");
    seen.mode_text = ControlOf<gui::COneOfContainer>(oc->value_node(row))->text();
    seen.mode = CachedNumber(QuestionOf(*oc, row));
    seen.stored_after = bench.m.Variable(u"OcSetup", oc_guid);
    oc->FocusRow(RowOf(*oc, u"Minimum CPU Ratio"));  // 8..60, stored 8
  });
  t = Keys(bench, t + 10'000, {Char(u'7'), kEnter});
  // The box is up: Enter is its Ok.
  bench.m.Schedule(t + 20'000, [&] { seen.box_shown = bench.m.LogContains("Setup: popup up"); });
  t = Keys(bench, t + 30'000, {kEnter});
  bench.m.Schedule(t + 20'000, [&] {
    CFormPage* oc = Shown();
    size_t row = RowOf(*oc, u"Minimum CPU Ratio");
    auto* box = ControlOf<gui::CEditBoxContainer>(oc->value_node(row));
    seen.ratio_text = box->CommittedText();
    seen.ratio_focused = box->focused();
    seen.ratio = CachedNumber(QuestionOf(*oc, row));
    // Network: the stack on, so that the host name may be edited.
    frontend::CurrentSession()->frame()->OpenLinkedPage(PageOfForm(kNetworkForm));
    CFormPage* network = Shown();
    const auto& stack = QuestionOf(*network, RowOf(*network, u"Network Stack"));
    uint8_t ipv4 = 1;
    ASSERT_EQ(
        engine::SetCachedVariableBytes(stack.variable_id, engine::forms::GetQuestionOffset(&stack), 1, &ipv4),
        EFI_SUCCESS);
    network->Refresh();
    const auto& name = QuestionOf(*network, RowOf(*network, u"Host Name"));
    uint8_t byte = 0;
    EXPECT_EQ(engine::GetCachedVariableBytes(name.variable_id, kHostName + kHostNameBytes, 1, &byte, false),
              EFI_SUCCESS);
    seen.after_host_name_before = byte;
    network->FocusRow(RowOf(*network, u"Host Name"));
  });
  std::initializer_list<std::pair<uint16_t, char16_t>> typed = {
      Char(u'a'), Char(u'b'), Char(u'c'), Char(u'd'), Char(u'e'), Char(u'f'), Char(u'g'),
      Char(u'h'), Char(u'i'), Char(u'j'), Char(u'k'), Char(u'l'), Char(u'm'), Char(u'n'),
      Char(u'o'), Char(u'p'), Char(u'q'), Char(u'r'), Char(u's'), Char(u't'), Char(u'u'),
      Char(u'v'), Char(u'w'), Char(u'x'), Char(u'y'), Char(u'z'), Char(u'0'), Char(u'1'),
      Char(u'2'), Char(u'3'), Char(u'4'), Char(u'5'), Char(u'6'), kEnter};
  t = Keys(bench, t + 40'000, typed);
  bench.m.Schedule(t, [&] {
    // Away and back: the page is built anew from the cache.
    frontend::CurrentSession()->frame()->SelectTab(0);
    frontend::CurrentSession()->frame()->OpenLinkedPage(PageOfForm(kNetworkForm));
    CFormPage* network = Shown();
    size_t row = RowOf(*network, u"Host Name");
    seen.host_text = ControlOf<gui::CEditBoxContainer>(network->value_node(row))->CommittedText();
    const auto& name = QuestionOf(*network, row);
    seen.host_name = Cached(name);
    EXPECT_EQ(engine::GetCachedVariableBytes(name.variable_id, kHostName + kHostNameBytes, 1,
                                             &seen.after_host_name, false),
              EFI_SUCCESS);
    frontend::CurrentSession()->gui().application().Quit();
  });
  host::Outcome outcome = bench.m.Run([] { return frontend::LaunchGraphicalSetup(nullptr, nullptr); });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_EQ(seen.mode_text, u"Offset");
  EXPECT_EQ(seen.mode, 2u);
  ASSERT_TRUE(seen.stored_before && seen.stored_after);
  EXPECT_EQ((*seen.stored_after)[kVoltageMode], (*seen.stored_before)[kVoltageMode]);
  EXPECT_EQ(*seen.stored_after, *seen.stored_before);
  EXPECT_TRUE(seen.box_shown);
  EXPECT_EQ(seen.ratio_text, u"8");
  EXPECT_TRUE(seen.ratio_focused);
  EXPECT_EQ(seen.ratio, 8u);
  EXPECT_EQ(seen.host_text, u"abcdefghijklmnopqrstuvwxyz012345");
  ASSERT_EQ(seen.host_name.size(), kHostNameBytes);
  EXPECT_EQ(seen.host_name[kHostNameBytes - 2], '5');
  EXPECT_EQ(seen.after_host_name, seen.after_host_name_before);
}

// A number out of range that is left with Down (the field commits as the focus moves on) is refused with the
// box, and the page comes back with that field focused, its old value shown; the row below does not keep the
// focus.
TEST(FormPage, ARefusedNumberLeftWithDownBringsThePageBackOnItsField) {
  Bench bench;
  struct {
    bool box_shown = false, ratio_focused = false, next_focused = true;
    std::u16string ratio_text;
  } seen;
  uint64_t t = Keys(bench, 50'000, {kRight});
  bench.m.Schedule(t, [&] {
    frontend::CurrentSession()->frame()->OpenLinkedPage(PageOfForm(kOverclockingForm));
    Shown()->FocusRow(RowOf(*Shown(), u"Minimum CPU Ratio"));  // 8..60, stored 8
  });
  t = Keys(bench, t + 10'000, {Char(u'7'), kDown});
  bench.m.Schedule(t + 20'000, [&] { seen.box_shown = bench.m.LogContains("Setup: popup up"); });
  t = Keys(bench, t + 30'000, {kEnter});
  bench.m.Schedule(t + 20'000, [&] {
    CFormPage* oc = Shown();
    size_t row = RowOf(*oc, u"Minimum CPU Ratio");
    auto* box = ControlOf<gui::CEditBoxContainer>(oc->value_node(row));
    seen.ratio_text = box->label()->text();
    seen.ratio_focused = box->focused();
    gui::CWidget* focused = frontend::CurrentSession()->gui().focus().current();
    seen.next_focused = focused && focused != box->widget();
    frontend::CurrentSession()->gui().application().Quit();
  });
  host::Outcome outcome = bench.m.Run([] { return frontend::LaunchGraphicalSetup(nullptr, nullptr); });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_TRUE(seen.box_shown);
  EXPECT_TRUE(seen.ratio_focused);
  EXPECT_FALSE(seen.next_focused);
  EXPECT_EQ(seen.ratio_text, u"8");
}

TEST(FormPage, WhatAQuestionRefusesIsNeverStored) {
  Bench bench;
  host::Outcome outcome = bench.Session([&] {
    auto oc = Build(kOverclockingForm);
    auto network = Build(kNetworkForm);
    const auto& llc = QuestionOf(*oc, RowOf(*oc, u"CPU Load-Line Calibration"));   // six options
    const auto& ratio = QuestionOf(*oc, RowOf(*oc, u"Minimum CPU Ratio"));         // 8..60
    const auto& offset = QuestionOf(*oc, RowOf(*oc, u"CPU Voltage Offset (mV)"));  // -200..200, 2 bytes
    const auto& host_name = QuestionOf(*network, RowOf(*network, u"Host Name"));   // 1..32 characters
    auto u32 = [](uint32_t v) { return std::vector<uint8_t>{uint8_t(v), uint8_t(v >> 8), 0, 0}; };
    auto s64 = [](int64_t v) {
      std::vector<uint8_t> b(8);
      std::memcpy(b.data(), &v, 8);
      return b;
    };
    auto text = [](std::u16string_view s) { return gui::TextValue(s); };
    const struct {
      const engine::SetupControlRecord* q;
      std::vector<uint8_t> reported;
    } refused[] = {
        {&llc, u32(6)},          {&ratio, s64(61)},
        {&ratio, s64(7)},        {&ratio, s64(0x100 + 40)},
        {&offset, s64(-205)},    {&offset, s64(201)},
        {&host_name, text(u"")}, {&host_name, text(std::u16string(33, u'x'))},
    };
    for (const auto& c : refused) {
      std::vector<uint8_t> before = Cached(*c.q);
      EXPECT_EQ(frontend::pages::CommitQuestionValue(*c.q, c.reported), EFI_INVALID_PARAMETER);
      EXPECT_EQ(Cached(*c.q), before);
    }
    // A number past the range of a question with a driver is refused here: its driver is never asked.
    bool asked_driver = true;
    const auto& cpu_ratio = QuestionOf(*oc, RowOf(*oc, u"CPU Ratio"));
    EXPECT_EQ(frontend::pages::CommitQuestionValue(cpu_ratio, s64(99), &asked_driver), EFI_INVALID_PARAMETER);
    EXPECT_FALSE(asked_driver);
    // The edges are taken, a negative number in its own width.
    EXPECT_EQ(frontend::pages::CommitQuestionValue(llc, u32(5)), EFI_SUCCESS);
    EXPECT_EQ(CachedNumber(llc), 5u);
    EXPECT_EQ(frontend::pages::CommitQuestionValue(offset, s64(-200)), EFI_SUCCESS);
    EXPECT_EQ(CachedNumber(offset), 0xFF38u);
    // A string that fills its whole width reads back with a terminator of its own.
    std::u16string full(32, u'z');
    EXPECT_EQ(frontend::pages::CommitQuestionValue(host_name, text(full)), EFI_SUCCESS);
    std::vector<uint8_t> shown = frontend::pages::GetItemText(host_name);
    EXPECT_EQ(shown.size(), 66u);
    EXPECT_EQ(shown[64], 0);
    EXPECT_EQ(shown[65], 0);
  });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
}

}  // namespace

namespace {

// The attribute of `code` in a node's list; empty when it has none.
std::vector<uint8_t> AttributeOf(const frontend::GuiItemNode* node, uint32_t code) {
  const gui::AttributeEntry* entry = node ? node->attributes.Find(code) : nullptr;
  return entry ? std::vector<uint8_t>(entry->value.begin(), entry->value.end()) : std::vector<uint8_t>{};
}

// On the board's form of small print (10082) subtitles and texts and the texts' values are set in the small
// font; the same statements on any other form keep the page's own.
TEST(FormPage, TheSmallPrintFormSetsItsStatementsInTheSmallFont) {
  constexpr uint16_t kSmallPrintForm = 10082;
  namespace set_key = frontend::pages::set_key;
  Bench bench;
  std::vector<uint8_t> small_font(sizeof(efi::Guid));
  std::memcpy(small_font.data(), &frontend::pages::kSmallFontGuid, sizeof(efi::Guid));
  host::Outcome outcome = bench.Session([&] {
    uint16_t number = PageOfForm(kMainForm);
    engine::forms::ParsedPage* page = engine::forms::Page(number);
    for (uint16_t form : {kMainForm, kSmallPrintForm}) {
      page->record.form_id = form;
      std::unique_ptr<CFormPage> shown = Build(form);
      bool small = form == kSmallPrintForm;
      const frontend::GuiItemNode* subtitle =
          shown->row_node(RowOf(*shown, u"System Information"))->first_child();
      const frontend::GuiItemNode* text = shown->row_node(RowOf(*shown, u"BIOS Version"))->first_child();
      const frontend::GuiItemNode* text_value = shown->value_node(RowOf(*shown, u"BIOS Version"));
      const frontend::GuiItemNode* separator = shown->row_node(RowOf(*shown, u":--:"))->first_child();
      ASSERT_NE(text_value, nullptr);
      EXPECT_EQ(subtitle->set_key, small ? set_key::kSmallSubtitlePrompt : set_key::kTitlePrompt);
      EXPECT_EQ(text->set_key, small ? set_key::kSmallTextPrompt : set_key::kTextPrompt);
      EXPECT_EQ(text_value->set_key, small ? set_key::kSmallTextValue : set_key::kTextValue);
      // The font is the whole GUID of 16 bytes.
      for (const frontend::GuiItemNode* node : {subtitle, text, text_value})
        EXPECT_EQ(AttributeOf(node, gui::attribute::kFontGuid), small ? small_font : std::vector<uint8_t>{})
            << node->set_key;
      // The separator stays a line.
      EXPECT_EQ(separator->layout, frontend::LayoutType::Separator);
      EXPECT_EQ(separator->set_key, set_key::kSeparator);
      if (small) {
        frontend::CurrentSession()->gui().application().RunPaintPass();
        EXPECT_TRUE(bench.m.SavePng("frontend/form_page_small_print.png"));
      }
    }
    page->record.form_id = kMainForm;
  });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
}

// An action's row has a value beside its button, which takes no focus; the pages are found by form id
// in the board's form set, or by form id and form set.
TEST(FormPage, ActionRowsHaveTheirValueAndPagesAreFoundByFormIdInTheirFormSet) {
  constexpr uint16_t kExitForm = 10018;
  Bench bench;
  host::Outcome outcome = bench.Session([&] {
    std::unique_ptr<CFormPage> exit = Build(kExitForm);
    size_t row = RowOf(*exit, u"Save & Exit Setup");
    const frontend::GuiItemNode* value = exit->value_node(row);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->layout, frontend::LayoutType::Caption);
    EXPECT_EQ(value->record->item_type, frontend::item_type::kValue);
    EXPECT_FALSE(NodeWidget(value)->enabled());
    EXPECT_EQ(exit->row_node(row)->first_child()->layout, frontend::LayoutType::PushButton);
    // A value with nothing to show adds no line under the button.
    EXPECT_LE(NodeWidget(exit->row_node(row))->height(),
              frontend::CurrentSession()->geometry().Y(frontend::pages::page_metrics::kRowHeight));

    uint16_t number = 0;
    const engine::forms::ParsedPage* found = frontend::pages::FindPageByFormId(kExitForm, &number);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(number, PageOfForm(kExitForm));
    const engine::forms::ParseTables& tables = engine::forms::Tables();
    efi::Guid& guid = tables.classes[found->record.formset_index].guid;
    frontend::pages::FormKey key{kExitForm, guid};
    EXPECT_EQ(frontend::pages::FindPageByFormIdAndGuid(key), found);
    guid.data1 ^= 1;  // the same form, published by another driver
    EXPECT_EQ(frontend::pages::FindPageByFormId(kExitForm), nullptr);
    EXPECT_EQ(frontend::pages::FindPageByFormIdAndGuid(key), nullptr);
    key.formset = guid;
    EXPECT_EQ(frontend::pages::FindPageByFormIdAndGuid(key), found);
    guid.data1 ^= 1;
  });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
}

}  // namespace

namespace {

// A question's controls report to the session's item event handler, which hands what they report to the
// page that holds the item: a toggle's request stores the question's value, and a row that gains the focus
// becomes the page's focused row.
TEST(FormPage, ItsQuestionsReportThroughTheItemEventHandler) {
  Bench bench;
  host::Outcome outcome = bench.Session([&] {
    std::unique_ptr<CFormPage> boot = Build(kBootForm);
    size_t row = RowOf(*boot, u"Fast Boot");
    const engine::SetupControlRecord& q = QuestionOf(*boot, row);
    uint64_t before = CachedNumber(q);
    uint32_t requested = before ? 0 : 1;
    frontend::CItemEventHandler& events = frontend::CurrentItemEvents();
    events.OnControlEvent(frontend::OwnerValueOf(*boot->value_node(row)->record), gui::owner_event::kChosen,
                          &requested);
    EXPECT_EQ(CachedNumber(QuestionOf(*boot, row)), requested);
    size_t other = RowOf(*boot, u"Num Lock at Boot");
    events.OnControlEvent(frontend::OwnerValueOf(*boot->row_node(other)->record),
                          gui::CControlRowContainer::kFocusEvent, nullptr);
    EXPECT_EQ(boot->focused_row(), other);
    // A page that went hears nothing more.
    uint64_t gone_owner = frontend::OwnerValueOf(*boot->value_node(row)->record);
    boot.reset();
    EXPECT_FALSE(events.IsLive(reinterpret_cast<const frontend::GuiItemRecord*>(uintptr_t(gone_owner))));
  });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
}

}  // namespace
