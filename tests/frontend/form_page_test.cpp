// Form pages on the reference board's forms: every kind of row shows its question's value, editing through
// the keys writes the variable cache, conditions follow the values, and what a question refuses is never
// stored.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine/forms/callbacks.h"
#include "engine/forms/forms.h"
#include "engine/hii/strings.h"
#include "engine/save/exit_commands.h"
#include "engine/vars/cache.h"
#include "frontend/board/favorites.h"
#include "frontend/pages/form_page.h"
#include "frontend/pages/item_values.h"
#include "frontend/screens/date_time_dialog.h"
#include "frontend/screens/dialogs.h"
#include "frontend/session.h"
#include "gui/controls/choice/one_of_container.h"
#include "gui/controls/choice/toggle_switch_container.h"
#include "gui/controls/display/caption_container.h"
#include "gui/controls/entry/date_time_container.h"
#include "gui/controls/entry/edit_box_container.h"
#include "gui/controls/entry/push_button_container.h"
#include "gui/controls/keyboard/soft_keyboard_bridge.h"
#include "gui/controls/owner_events.h"
#include "gui/toolkit/core/widget.h"
#include "platform/system.h"
#include "platform/uefi/board_hardware.h"
#include "refboard/board_forms.h"
#include "refboard/common/modules.h"
#include "tests/engine/ifr_builder.h"
#include "tests/frontend/bench.h"

namespace {

using frontend::AccessState;
using frontend::pages::CFormPage;
using frontend::test::Forms;

// The board's forms with their variables served as on the board.
struct Bench : frontend::test::Bench {
  explicit Bench(host::Options options = {})
      : frontend::test::Bench(std::move(options), true, Forms::Served) {
    // The first boot writes the password record from the forms' defaults, and lets go of its parse.
    EXPECT_EQ(m.Run([] { return engine::forms::ApplyFirstBootDefaults(); }).status, EFI_SUCCESS);
    engine::forms::ReleaseParseTables();
  }
};

constexpr uint16_t kMainForm = 10004, kOverclockingForm = 10009, kBootForm = 10015, kSecurityForm = 10016,
                   kAdvancedForm = 10010, kMonitorForm = 10013, kCpuForm = 10100, kNetworkForm = 10104;

uint16_t PageOfForm(uint16_t form) {
  for (uint32_t i = 1; i < engine::forms::PageCount(); i++)
    if (const engine::forms::ParsedPage* page = engine::forms::Page(i); page && page->record.form_id == form)
      return uint16_t(i);
  ADD_FAILURE() << "no page of form " << form;
  return 0;
}

// The row whose question has this prompt.
size_t RowOf(const CFormPage& page, std::u16string_view prompt) {
  for (size_t i = 0; i < page.row_count(); i++)
    if (const auto* q = frontend::pages::FindQuestion(page.row_node(i)->record().key);
        q && frontend::pages::PromptText(*q) == prompt)
      return i;
  ADD_FAILURE() << "no row with that prompt";
  return 0;
}

const engine::SetupControlRecord& QuestionOf(const CFormPage& page, size_t row) {
  return *frontend::pages::FindQuestion(page.row_node(row)->record().key);
}

// The question's bytes in the variable cache.
std::vector<uint8_t> Cached(const engine::SetupControlRecord& q) {
  std::vector<uint8_t> bytes(engine::forms::GetControlValueWidth(&q));
  EXPECT_EQ(engine::GetCachedVariableBytes(q.variable_id, engine::forms::GetQuestionOffset(&q),
                                           uint32_t(bytes.size()), bytes.data(), false),
            EFI_SUCCESS);
  return bytes;
}
uint64_t CachedNumber(const engine::SetupControlRecord& q) {
  uint64_t v = 0;
  std::vector<uint8_t> bytes = Cached(q);
  std::memcpy(&v, bytes.data(), std::min(bytes.size(), sizeof(v)));
  return v;
}

template <class T>
T* ControlOf(const frontend::GuiItemNode* node) {
  if (!node || !node->widget() || !node->widget()->container()) return nullptr;
  return static_cast<T*>(node->widget()->container());
}

bool RowShown(const CFormPage& page, size_t row) { return page.row_node(row)->widget()->visible(); }

// A page built on its own in the session's content layer, for looking at.
std::unique_ptr<CFormPage> Build(uint16_t form) {
  frontend::CFrontEndSession* session = frontend::CurrentSession();
  return std::make_unique<CFormPage>(session->gui(), session->geometry(), session->gui().ContentLayer(), 0, 0,
                                     700, 500, PageOfForm(form), nullptr);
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
    EXPECT_EQ(version->text(), u"RB1.20");
    size_t rules = 0;
    for (size_t i = 0; i < main->row_count(); i++)
      if (main->row_node(i)->children().front()->row().type == frontend::LayoutType::Separator) {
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
    EXPECT_EQ(oc->row_node(voltage)->record().access, AccessState::Grayed);
    EXPECT_FALSE(RowShown(*oc, RowOf(*oc, u"CPU Ratio")));
    auto* offset = ControlOf<gui::CEditBoxContainer>(oc->value_node(RowOf(*oc, u"CPU Voltage Offset (mV)")));
    ASSERT_NE(offset, nullptr);
    EXPECT_EQ(offset->constraints()->min, -200);

    // A checkbox is a switch; a string shows its text; a password and a link show only their button.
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
    EXPECT_EQ(security->value_node(password), nullptr);
    EXPECT_EQ(security->row_node(password)->children().front()->row().type, frontend::LayoutType::Button);
    auto advanced = Build(kAdvancedForm);
    size_t link = RowOf(*advanced, u"CPU Configuration");
    EXPECT_EQ(advanced->value_node(link), nullptr);
    EXPECT_EQ(advanced->link_target(link), PageOfForm(kCpuForm));
    EXPECT_TRUE(bench.m.SavePng("frontend/form_page_alone.png"));
  });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
}

// Presses keys one after another, 30 ms apart, from `at`; returns the time after the last.
uint64_t Keys(Bench& bench, uint64_t at, std::initializer_list<std::pair<uint16_t, char16_t>> keys) {
  for (auto [scan, ch] : keys) {
    bench.m.Schedule(at, [&bench, scan, ch] { bench.m.PressKey(scan, ch); });
    at += 30'000;
  }
  return at;
}
constexpr std::pair<uint16_t, char16_t> kEnter{0, u'\r'}, kDown{efi::scan::kDown, 0},
    kRight{efi::scan::kRight, 0};
constexpr std::pair<uint16_t, char16_t> Char(char16_t c) { return {0, c}; }

CFormPage* Shown() { return frontend::CurrentSession()->frame()->form_page(); }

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
        oc->row_node(RowOf(*oc, u"CPU Core Voltage (mV)"))->record().access == AccessState::Grayed;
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
  return action == efi::browser_action::kChanging ? EFI_UNSUPPORTED : EFI_SUCCESS;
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
  EXPECT_TRUE(bench.m.LogContains("refused: Unsupported"));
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
    rest_height = Shown()->row_node(RowOf(*Shown(), u"System Date"))->widget()->height();
    EXPECT_TRUE(bench.m.SavePng("frontend/form_page_main.png"));
  });
  constexpr std::pair<uint16_t, char16_t> kUp{efi::scan::kUp, 0};
  // The date row has the focus when Main opens: its day goes one up.
  uint64_t t = Keys(bench, 50'000, {kEnter, kUp});
  bench.m.Schedule(t, [&] {
    open_height = Shown()->row_node(RowOf(*Shown(), u"System Date"))->widget()->height();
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
    closed_height = Shown()->row_node(RowOf(*Shown(), u"System Date"))->widget()->height();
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
    const gui::CWidget* box = network->value_node(RowOf(*network, u"Host Name"))->widget();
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

TEST(FormPage, RefreshIntervalsCountInPageTicks) {
  // The parser keeps the interval in fifths of a second.
  const struct {
    engine::forms::ControlType type;
    uint8_t interval;
    uint8_t ticks;
  } cases[] = {
      {engine::forms::ControlType::Numeric, 0, 0}, {engine::forms::ControlType::Numeric, 5, 1},
      {engine::forms::ControlType::OneOf, 3, 1},   {engine::forms::ControlType::Numeric, 50, 5},
      {engine::forms::ControlType::Date, 50, 10},  {engine::forms::ControlType::Time, 5, 1},
      {engine::forms::ControlType::Action, 10, 2}, {engine::forms::ControlType::Action, 2, 1},
  };
  for (const auto& c : cases) {
    engine::SetupControlRecord q{};
    q.control_type = uint16_t(c.type);
    q.flags = uint32_t(c.interval) << 8;
    EXPECT_EQ(frontend::pages::RefreshTicks(q), c.ticks) << int(c.type) << " " << int(c.interval);
  }
}

TEST(FormPage, AReadingWithAOneSecondIntervalIsReadAgainEverySecondAndTheClockRunsOn) {
  Bench bench;
  uint64_t shown_before = 0, restored = 0;
  std::u16string text_after, time_before, time_after;
  std::unique_ptr<CFormPage> main;
  auto time_text = [&] {
    return ControlOf<gui::CDateTimeContainer>(main->value_node(RowOf(*main, u"System Time")))
        ->valueLabel()
        ->text();
  };
  bench.m.Schedule(50'000, [&] {
    main = Build(kMainForm);
    time_before = time_text();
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
  bench.m.Schedule(50'000 + 2 * CFormPage::kTickMs * 1000 + 100'000, [&] {
    CFormPage* monitor = Shown();
    size_t row = RowOf(*monitor, u"CPU Temperature (°C)");
    restored = CachedNumber(QuestionOf(*monitor, row));
    text_after = ControlOf<gui::CEditBoxContainer>(monitor->value_node(row))->CommittedText();
    time_after = time_text();
    main.reset();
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
    value_left = oc->value_node(row)->widget()->left();
    row_height = oc->row_node(row)->widget()->height();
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
    click(Shown()->value_node(RowOf(*Shown(), u"Fast Boot"))->widget(), 0.25);
  });
  bench.m.Schedule(150'000, [&] {
    fast_boot = CachedNumber(QuestionOf(*Shown(), RowOf(*Shown(), u"Fast Boot")));
    click(Shown()->value_node(RowOf(*Shown(), u"Num Lock at Boot"))->widget());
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
    click(Shown()->back_button()->widget());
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

TEST(FormPage, APasswordButtonOpensItsDialogAndThePageGoesOn) {
  Bench bench;
  std::vector<uint8_t> stored;
  size_t rows_after = 0;
  bench.m.Schedule(50'000, [&] {
    frontend::CurrentSession()->frame()->OpenLinkedPage(PageOfForm(kSecurityForm));
    Shown()->FocusRow(RowOf(*Shown(), u"Administrator Password"));
  });
  constexpr std::pair<uint16_t, char16_t> kTab{0, u'\t'};
  uint64_t t = Keys(
      bench, 100'000,
      {kEnter, Char(u'a'), Char(u'b'), Char(u'c'), kTab, Char(u'a'), Char(u'b'), Char(u'c'), kTab, kEnter});
  bench.m.Schedule(t + 100'000, [&] {
    const auto& pq = QuestionOf(*Shown(), RowOf(*Shown(), u"Administrator Password"));
    stored = Cached(pq);
    rows_after = Shown()->row_count();
    frontend::CurrentSession()->gui().application().Quit();
  });
  host::Outcome outcome = bench.m.Run([] { return frontend::LaunchGraphicalSetup(nullptr, nullptr); });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  ASSERT_GE(stored.size(), 6u);
  // Setup passwords are kept upper-cased.
  EXPECT_EQ(stored[0], 'A');
  EXPECT_EQ(stored[2], 'B');
  EXPECT_EQ(stored[4], 'C');
  EXPECT_GT(rows_after, 0u);
}

}  // namespace

namespace {

TEST(FormPage, TheMyFavoritePageShowsEachFavouriteQuestionAndEditsItWhereItLives) {
  Bench bench;
  constexpr uint16_t kMyFavoriteForm = 10003;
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
      auto* button = ControlOf<gui::CPushButtonContainer>(advanced->row_node(i)->children().front().get());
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
      auto* button = ControlOf<gui::CPushButtonContainer>(page->row_node(i)->children().front().get());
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

// The Hardware Monitor's "Refresh Readings" action is polled: while its page is shown, the board's driver
// hears it at the action's own interval (2 ticks), without a key; another page stops it.
TEST(FormPage, APolledActionIsSentToItsDriverAtItsInterval) {
  Bench bench;
  constexpr uint64_t kTickUs = CFormPage::kTickMs * 1000;
  testing::internal::CaptureStderr();
  bench.m.Schedule(50'000,
                   [&] { frontend::CurrentSession()->frame()->OpenLinkedPage(PageOfForm(kMonitorForm)); });
  bench.m.Schedule(50'000 + 6 * kTickUs + 100'000, [&] {
    std::cerr << "-- leaving the monitor page\n";
    frontend::CurrentSession()->frame()->OpenLinkedPage(PageOfForm(kMainForm));
  });
  bench.m.Schedule(50'000 + 12 * kTickUs, [&] { frontend::CurrentSession()->gui().application().Quit(); });
  host::Outcome outcome = bench.m.Run([] { return frontend::LaunchGraphicalSetup(nullptr, nullptr); });
  std::string log = testing::internal::GetCapturedStderr();
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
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

// A timing question shows a box per channel and a voltage one box, between the prompt and the value; the
// boxes follow the hardware at the page's next tick.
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
  std::unique_ptr<CFormPage> page;
  auto texts = [&] {
    std::vector<std::u16string> out;
    for (size_t i = 0; i < page->row_count(); i++)
      for (const auto& child : page->row_node(i)->children())
        if (child->row().key >= frontend::pages::set_key::kReadoutChannelA &&
            child->row().key <= frontend::pages::set_key::kReadoutVoltage)
          out.push_back(ControlOf<gui::CCaptionContainer>(child.get())->text());
    return out;
  };
  bench.m.Schedule(50'000, [&] {
    frontend::CFrontEndSession* session = frontend::CurrentSession();
    page = std::make_unique<CFormPage>(session->gui(), session->geometry(), session->gui().ContentLayer(), 0,
                                       0, 700, 500, PageOfForm(kMemoryForm), nullptr);
    first = texts();
    Volts::millivolts = 1200;
  });
  bench.m.Schedule(50'000 + CFormPage::kTickMs * 1000 + 100'000, [&] {
    later = texts();
    EXPECT_TRUE(bench.m.SavePng("frontend/form_page_readouts.png"));
    page.reset();
    frontend::CurrentSession()->gui().application().Quit();
  });
  host::Outcome outcome = bench.m.Run([] { return frontend::LaunchGraphicalSetup(nullptr, nullptr); });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(first[0], u"2");
  EXPECT_EQ(first[2], u"1.350V");
  ASSERT_EQ(later.size(), 3u);
  EXPECT_EQ(later[2], u"1.200V");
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
  for (auto [prompt, command] : kRows) {
    bench.m.Schedule(t, [prompt] {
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
      CFormPage page(session->gui(), session->geometry(), session->gui().ContentLayer(), 0, 0, 700, 500,
                     number, nullptr);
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
