// Questions that refresh on the text setup screen: a reading is read again from where it is stored on its
// interval (its driver keeps it up to date there), and the board's polled action calls its driver at its
// own interval, as the graphical page does.
#include "engine/forms/callbacks.h"
#include "engine/forms/special_controls.h"
#include "tests/engine/ifr_builder.h"
#include "tests/textui/board_forms.h"
#include "textui/controls/button_control.h"

namespace textui_test {
namespace {

using Bytes = std::vector<uint8_t>;

// A driver that counts what it hears.
int polled_calls = 0;
// CountCalls leaves the id of the question it was last called for here, so a test can tell which
// question the driver was asked about.
efi::QuestionId polled_question = 0;
efi::Status CountCalls(const efi::HiiConfigAccess*, uint64_t action, efi::QuestionId question, uint8_t,
                       efi::IfrTypeValue*, uint64_t* request) {
  // Only the changing action counts; other callbacks succeed without touching the counter. The
  // comma puts both assignments under the if, so splitting them into two statements needs braces.
  if (action == efi::browser_action::kChanging) polled_calls++, polled_question = question;
  *request = 0;
  return EFI_SUCCESS;
}
// This function and NoRoute refuse all configuration access, so the driver takes part in these
// tests through its callback alone.
efi::Status NoConfig(const efi::HiiConfigAccess*, const efi::Char16*, efi::Char16**, efi::Char16**) {
  return EFI_UNSUPPORTED;
}
efi::Status NoRoute(const efi::HiiConfigAccess*, const efi::Char16*, efi::Char16**) {
  return EFI_UNSUPPORTED;
}
efi::HiiConfigAccess counting_driver{efi::kPublished<&NoConfig>, efi::kPublished<&NoRoute>,
                                     efi::kPublished<&CountCalls>};

using RefreshTest = AddedFormsTest;

TEST_F(RefreshTest, AReadingIsReadAgainFromItsStoreOnItsInterval) {
  using namespace ifr_build;
  constexpr uint8_t kOneSecond = 1;
  // The screen's clock runs in ticks: an interval of 1 second is 5 ticks, so four ticks must leave
  // the old reading and the fifth must bring the new one.
  constexpr int kTicksPerSecond = 5;
  Bytes refresh = Op_(Op::Refresh, {kOneSecond});
  Bytes forms = Package({FormSet(engine::forms::kPlatformSetupClassGuid), EfiStore(kStore, 1, u"Reading"),
                         Form(1, Numeric(1, kStore, 0, refresh)), End()});
  m.SetVariable(u"Reading", kStoreGuid, Bytes{5});
  AddForms(hii_test::List({forms}));
  OpenAt(1);
  int row = reinterpret_cast<textui::UiControl*>(Pane()->controls[0])->row;
  // The row is read afresh on each call and cut at the value column, so a digit in the prompt
  // cannot pass for the reading.
  auto shown = [&] { return Line(uint32_t(row)).substr(textui::kValueColumnOffset); };
  EXPECT_NE(shown().find('5'), std::string::npos);
  // Its driver stores a new reading: the screen shows it once the interval is over, not before.
  m.SetVariable(u"Reading", kStoreGuid, Bytes{7});
  for (int i = 0; i < kTicksPerSecond - 1; i++) textui::ScreenAppTick(app);
  // Drawing before the check matters: without it the old 5 could still be there merely because
  // nothing had been drawn since.
  ASSERT_EQ(textui::DrawScreenApp(app), EFI_SUCCESS);
  EXPECT_NE(shown().find('5'), std::string::npos);
  textui::ScreenAppTick(app);
  ASSERT_EQ(textui::DrawScreenApp(app), EFI_SUCCESS);
  EXPECT_NE(shown().find('7'), std::string::npos) << shown();
}

TEST_F(RefreshTest, ThePolledMonitorActionCallsItsDriverAtItsInterval) {
  // The board's forms once more, this time owned by a driver that counts its calls.
  efi::Handle owner = m.Install(nullptr, efi::kHiiConfigAccessProtocolGuid, &counting_driver);
  AddForms(ReadBytes(BOARD_FORMS_HII), owner);
  const engine::SetupControlRecord* action = nullptr;
  // Both loops also test `action`, so the search ends at the first match.
  for (uint32_t p = 1; p < engine::forms::PageCount() && !action; p++) {
    engine::forms::ParsedPage* page = engine::forms::Page(p);
    // The same forms can be present under another handle. Matching the handle just added picks the
    // copy owned by the counting driver; a control on another copy would not reach its counter.
    for (uint32_t i = 0; i < page->record.control_count && !action; i++)
      if (page->controls[i]->hii_handle == uint64_t(uintptr_t(added)) &&
          engine::forms::IsPolledBoardAction(*page->controls[i]))
        action = page->controls[i];
  }
  ASSERT_NE(action, nullptr);
  textui::UiObject* o = nullptr;
  ASSERT_EQ(textui::ActionControlTable().Create(&o), EFI_SUCCESS);
  ASSERT_EQ(o->table->Initialize(o, action), EFI_SUCCESS);
  textui::InputSource tick{};
  tick.action.kind = textui::ActionKind::Tick;
  // Reset after Initialize, so that only calls made during the ticks below are counted.
  polled_calls = 0;
  // "Refresh Readings" has an interval of 2 seconds: 10 ticks.
  for (int i = 0; i < 30; i++) efi::Ignore(o->table->OnAction(o, &tick));
  // 30 ticks at 10 ticks an interval give 3 calls. The exact count also fails a control that calls
  // on every tick, which would give 30.
  EXPECT_EQ(polled_calls, 3);
  EXPECT_EQ(polled_question, action->question_id);
  textui::DestroyObject(&o);
}

// Both cases build the same action with the same callback flag and interval. Only the number in
// the suppress condition differs, so a different call count can come from nothing else.
TEST_F(RefreshTest, AnActionCallsItsDriverOnATickOnlyUnderThePolledActionCondition) {
  using namespace ifr_build;
  constexpr uint16_t kSelector = 1, kAction = 2;
  constexpr uint8_t kOneSecond = 1, kIfrCallback = 0x04;
  constexpr int kTicksPerSecond = 5, kSeconds = 6;
  struct Case {
    // The number the selector is compared with in the condition around the action: 11 expects one
    // call a second, 12 expects none.
    uint16_t compared;
    int calls;
  };
  for (Case c : {Case{11, kSeconds}, Case{12, 0}}) {
    SCOPED_TRACE(c.compared);
    // The action opens a scope, the refresh sits inside it and End closes it; that nesting is what
    // ties the interval to this action.
    Bytes action = Cat({Op_(Op::Action, Cat({Header(kAction, 0, 0, kIfrCallback), U16(0)}), true),
                        Op_(Op::Refresh, {kOneSecond}), End()});
    Bytes forms = Package({FormSet(engine::forms::kPlatformSetupClassGuid), EfiStore(kStore, 1, u"Selector"),
                           Form(1, Cat({Numeric(kSelector, kStore, 0),
                                        Condition(Op::SuppressIf, EqIdVal(kSelector, c.compared), action)})),
                           End()});
    efi::Handle owner = m.Install(nullptr, efi::kHiiConfigAccessProtocolGuid, &counting_driver);
    AddForms(hii_test::List({forms}), owner);
    const engine::SetupControlRecord* question = AddedQuestion(kAction);
    ASSERT_NE(question, nullptr);
    textui::UiObject* o = nullptr;
    ASSERT_EQ(textui::ActionControlTable().Create(&o), EFI_SUCCESS);
    ASSERT_EQ(o->table->Initialize(o, question), EFI_SUCCESS);
    textui::InputSource tick{};
    tick.action.kind = textui::ActionKind::Tick;
    // The counter is shared by both passes: without this reset the second case would start from
    // the 6 calls of the first.
    polled_calls = 0;
    // 6 seconds of 5 ticks are 30 ticks, so an interval of 1 second gives 6 calls.
    for (int i = 0; i < kSeconds * kTicksPerSecond; i++) efi::Ignore(o->table->OnAction(o, &tick));
    EXPECT_EQ(polled_calls, c.calls);
    // The control goes first because it was initialized with a record of these forms. The forms
    // and the parse tables follow, so the next pass, which reuses the same question ids, does not
    // find this one's action.
    textui::DestroyObject(&o);
    RemoveForms();
    engine::forms::ReleaseParseTables();
  }
}

}  // namespace
}  // namespace textui_test
