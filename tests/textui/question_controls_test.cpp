// The text screen's question controls over the board's own forms: what they show, typed and stepped values
// that reach the variable cache at their storage width, and out-of-range input refused with the old value
// kept. Then the value rules they share.
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/context.h"
#include "engine/core/pool.h"
#include "engine/data/setup_data.h"
#include "engine/forms/forms.h"
#include "engine/hii/strings.h"
#include "engine/save/exit_commands.h"
#include "engine/text/screen.h"
#include "engine/vars/cache.h"
#include "tests/textui/board_forms.h"
#include "textui/controls/button_control.h"
#include "textui/controls/numeric_control.h"
#include "textui/controls/popup_select_control.h"
#include "textui/controls/question_value.h"
#include "textui/controls/submenu_control.h"
#include "textui/screen/screen_app.h"

namespace textui_test {
namespace {

using textui::NumericRange;
using textui::Radix;

TEST_F(QuestionControlTest, ASignedQuestionShowsEditsAndStoresAtItsWidth) {
  Make(u"CPU Voltage Offset (mV)");
  EXPECT_NE(Row(kRow).find("CPU Voltage Offset"), std::string::npos);
  EXPECT_EQ(Value(), "-15");
  // Typed digits replace the shown value; Esc brings it back.
  Type(u"12");
  EXPECT_EQ(Value(), "12");
  efi::Ignore(Press(0, 0x17));
  EXPECT_EQ(Value(), "-15");
  // A negative value inside -200..200 is taken: the range is compared signed at two bytes.
  Type(u"\b\b\b-150\r");
  EXPECT_EQ(Value(), "-150");
  EXPECT_EQ(Stored(), -150);
  // '+' steps by 5 and stores; the byte after the question is untouched.
  Type(u"+");
  EXPECT_EQ(Stored(), -145);
  uint8_t neighbour = 0xAA;
  ASSERT_EQ(engine::GetCachedVariableBytes(kOcSetup, kVoltageOffset + 2, 1, &neighbour, false), EFI_SUCCESS);
  EXPECT_EQ(neighbour, 0);
}

// While a number is typed, the pointer acts on it: a click on the control stores it, a move leaves it,
// the right button anywhere puts the stored one back.
TEST_F(QuestionControlTest, ThePointerStoresOrDropsATypedNumber) {
  Make(u"CPU Voltage Offset (mV)");
  auto pointer = [&](uint32_t kind, uint16_t row, uint16_t column) {
    textui::InputSource source{};
    source.action.kind = textui::ActionKind::Mouse;
    source.action.mouse = {row, column, kind};
    textui::UiObject* o = textui::Obj(control);
    return o->table->OnAction(o, &source);
  };
  constexpr uint16_t kElsewhere = kRow + 10;
  Type(u"\b\b\b-30");
  EXPECT_EQ(pointer(textui::mouse_event::kMove, kElsewhere, kColumn), EFI_UNSUPPORTED);
  EXPECT_EQ(Value(), "-30");
  EXPECT_EQ(Stored(), -15);
  EXPECT_EQ(pointer(textui::mouse_event::kLeftClick, kRow, kColumn + 2), EFI_SUCCESS);
  EXPECT_EQ(Stored(), -30);
  Type(u"\b\b\b50");
  efi::Ignore(pointer(textui::mouse_event::kRightClick, kElsewhere, kColumn));
  EXPECT_EQ(Value(), "-30");
  EXPECT_EQ(Stored(), -30);
}

TEST_F(QuestionControlTest, OutOfRangeInputIsRefusedAndTheOldValueStays) {
  Make(u"CPU Voltage Offset (mV)");
  bool boxed = false;
  RunWithKeys(
      [&] {
        Type(u"250");
        efi::Ignore(Press(u'\r'));
      },
      {kEnter}, [&](size_t) { boxed = FindRow("Invalid Input Range") >= 0; });
  EXPECT_TRUE(boxed);
  EXPECT_EQ(Stored(), -15);
  efi::Ignore(textui::Obj(control)->table->Draw(textui::Obj(control)));
  EXPECT_EQ(Value(), "-15");
  // Numbers that do not fit the question's two bytes are out of range too, not their low bytes (100, -200).
  for (const char16_t* typed : {u"65636", u"65336", u"\b\b\b-65336", u"99999"}) {
    boxed = false;
    RunWithKeys(
        [&] {
          Type(typed);
          efi::Ignore(Press(u'\r'));
        },
        {kEnter}, [&](size_t) { boxed = FindRow("Invalid Input Range") >= 0; });
    EXPECT_TRUE(boxed) << std::u16string(typed).size();
    EXPECT_EQ(Stored(), -15);
  }
  // At the bound a step changes nothing.
  Type(u"\b\b\b200\r");
  EXPECT_EQ(Stored(), 200);
  Type(u"+");
  EXPECT_EQ(Stored(), 200);
}

TEST_F(QuestionControlTest, AOneOfStepsInPlaceAndAStrayValueFallsBackAtItsWidth) {
  const engine::SetupControlRecord* record = Question(u"CPU Voltage Mode");
  ASSERT_NE(record, nullptr);
  textui::PopupSelectControl* popup = nullptr;
  ASSERT_EQ(textui::CreateObject(textui::PopupSelectControlTable(), &popup), EFI_SUCCESS);
  textui::UiObject* o = textui::Obj(popup);
  ASSERT_EQ(o->table->SetNotify(o, nullptr, textui::StoreValueChange, &popup->cookie.header), EFI_SUCCESS);
  ASSERT_EQ(o->table->Initialize(o, record), EFI_SUCCESS);
  ASSERT_EQ(o->table->MoveTo(o, kColumn, kRow + 1), EFI_SUCCESS);
  ASSERT_EQ(o->table->Resize(o, kWidth, 1), EFI_SUCCESS);
  ASSERT_EQ(o->table->SetFocus(o, 1), EFI_SUCCESS);
  ASSERT_EQ(o->table->Draw(o), EFI_SUCCESS);
  EXPECT_NE(Row(kRow + 1).find("[Offset]"), std::string::npos);
  auto byte_at = [](uint16_t offset) {
    uint8_t b = 0xEE;
    EXPECT_EQ(engine::GetCachedVariableBytes(kOcSetup, offset, 1, &b, false), EFI_SUCCESS);
    return b;
  };
  textui::InputSource source{};
  source.action.kind = textui::ActionKind::Key;
  source.action.key.key = {0, u'+'};
  EXPECT_EQ(o->table->OnAction(o, &source), EFI_SUCCESS);  // Offset -> Auto, wrapping
  EXPECT_EQ(byte_at(kVoltageMode), 0);
  EXPECT_NE(Row(kRow + 1).find("[Auto]"), std::string::npos);
  source.action.key.key = {0, u'-'};
  EXPECT_EQ(o->table->OnAction(o, &source), EFI_SUCCESS);  // Auto -> Offset
  EXPECT_EQ(byte_at(kVoltageMode), 2);

  // A value that names no option: the standard default (Auto), written in the question's one byte only.
  uint8_t stray[2] = {9, 0xAB};
  ASSERT_EQ(engine::SetCachedVariableBytes(kOcSetup, kVoltageMode, 2, stray), EFI_SUCCESS);
  ASSERT_EQ(o->table->Draw(o), EFI_SUCCESS);
  EXPECT_NE(Row(kRow + 1).find("[Auto]"), std::string::npos);
  EXPECT_EQ(byte_at(kVoltageMode), 0);
  EXPECT_EQ(byte_at(kVoltageMode + 1), 0xAB);
  textui::DestroyObject(&popup);
}

TEST_F(SetupScreenTest, TabsSubmenusAndValuesOverTheBoardsForms) {
  uint32_t root = PageOf(10001);
  ASSERT_NE(root, 0u);
  ASSERT_EQ(OpenApp(root), EFI_SUCCESS);
  ASSERT_EQ(textui::DrawScreenApp(app), EFI_SUCCESS);
  EXPECT_NE(Line(0).find("Setup"), std::string::npos);
  // The root's linked pages are the tabs; the root lists them as submenus.
  EXPECT_NE(Line(1).find("Main"), std::string::npos);
  EXPECT_NE(Line(1).find("Overclocking"), std::string::npos);
  EXPECT_GE(Find("\xE2\x96\xBA Overclocking"), 3);

  // Into the Overclocking page through its submenu.
  FocusOn("\xE2\x96\xBA Overclocking");
  Key(0, u'\r');
  ASSERT_EQ(app->current_page, PageOf(10009));
  EXPECT_NE(Line(0).find("Overclocking"), std::string::npos);
  EXPECT_GE(Find("CPU Configuration"), 3);

  // The voltage mode is Offset (seeded), so the offset shows; a one-of and a numeric edited by keys.
  FocusOn("CPU Voltage Mode");
  Key(0, u'-');  // Offset -> Fixed: the offset question goes
  uint8_t mode = 0;
  ASSERT_EQ(engine::GetCachedVariableBytes(kOcSetup, kVoltageMode, 1, &mode, false), EFI_SUCCESS);
  EXPECT_EQ(mode, 1);
  EXPECT_LT(Find("CPU Voltage Offset"), 0);
  // Enter opens the list of options; Down and Enter choose Offset again.
  Key(0, u'\r');
  EXPECT_GE(Find("Offset"), 0);
  Key(0x02);
  Key(0, u'\r');
  ASSERT_EQ(engine::GetCachedVariableBytes(kOcSetup, kVoltageMode, 1, &mode, false), EFI_SUCCESS);
  EXPECT_EQ(mode, 2);
  // Esc closes the list and keeps the option.
  Key(0, u'\r'), Key(0x01), Key(0x17);
  ASSERT_EQ(engine::GetCachedVariableBytes(kOcSetup, kVoltageMode, 1, &mode, false), EFI_SUCCESS);
  EXPECT_EQ(mode, 2);
  EXPECT_EQ(app->current_page, PageOf(10009));  // the Esc went to the list, not to the page
  FocusOn("CPU Voltage Offset");
  Key(0, 0x08), Key(0, 0x08), Key(0, 0x08), Key(0, u'-'), Key(0, u'5'), Key(0, u'0');
  Key(0x01);  // Up stores the edit before the focus moves
  EXPECT_EQ(Stored(), -50);

  // Right goes to the next tab; Esc from a tab page goes back up to the root.
  Key(0x03);
  EXPECT_EQ(app->current_page, PageOf(10010));
  Key(0x17);
  EXPECT_EQ(app->current_page, root);
  Key(0x17);
  EXPECT_EQ(last, EFI_ABORTED);
}

// The controls of a pane take its plain colours as they are made; their focus colours stay the colour set's,
// and the set is the same again once the pane is filled.
TEST_F(SetupScreenTest, APanesControlsTakeItsColoursAndKeepTheirFocusColours) {
  engine::HookTableView colors{};
  colors.fallbacks[size_t(engine::HookId::TextColors)] = boot::GetColorSetHook;
  engine::BindHookTable(colors);
  uint8_t before[engine::kColorSetSize] = {}, after[engine::kColorSetSize] = {};
  auto read_set = [](uint8_t* set) {
    engine::AskColors({{1, &set[0]}, {2, &set[1]}, {5, &set[4]}, {7, &set[6]}, {8, &set[7]}, {10, &set[9]}});
  };
  read_set(before);
  Open(10001);
  read_set(after);
  EXPECT_EQ(std::vector<uint8_t>(after, after + sizeof(after)),
            std::vector<uint8_t>(before, before + sizeof(before)));
  const textui::ControlPane* pane = Pane();
  ASSERT_NE(before[1], pane->layout.foreground);  // the set's plain foreground is not the pane's
  const textui::SubmenuControl* link = nullptr;
  for (uint32_t i = 0; i < pane->control_count && !link; i++)
    if (textui::Obj(pane->controls[i])->table == &textui::SubmenuControlTable())
      link = reinterpret_cast<const textui::SubmenuControl*>(pane->controls[i]);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->control.foreground, pane->layout.foreground);
  EXPECT_EQ(link->control.background, pane->layout.background);
  EXPECT_EQ(link->prompt_focused_colour, before[9]);
  EXPECT_EQ(link->text_focused_colour, before[4]);
}

TEST_F(SetupScreenTest, DateAndTimeStepAndTakeTypedDigitsIntoTheClock) {
  efi::Time now{2024, 1, 31, 23, 10, 59, 0, 0, 0, 0, 0};
  ASSERT_EQ(m.table()->runtime_services->SetTime(&now), EFI_SUCCESS);
  ASSERT_EQ(OpenApp(PageOf(10004)), EFI_SUCCESS);
  ASSERT_EQ(textui::DrawScreenApp(app), EFI_SUCCESS);
  int date_row = Find("System Date");
  ASSERT_GE(date_row, 3);
  EXPECT_NE(Line(uint32_t(date_row)).find("[Wednesday 01/31/2024]"), std::string::npos);
  // TEXT statements: both texts, never focused (the package alone, without its driver: the placeholder).
  int version = Find("BIOS Version");
  ASSERT_GE(version, 3);
  EXPECT_NE(Line(uint32_t(version)).find("N/A"), std::string::npos);
  FocusOn("System Date");
  auto clock = [&] {
    efi::Time t{};
    EXPECT_EQ(m.table()->runtime_services->GetTime(&t, nullptr), EFI_SUCCESS);
    return t;
  };
  // Month up from 31 January: the clock has no 31 February, so the day goes back to 1.
  Key(0, u'+');
  EXPECT_EQ(clock().month, 2);
  EXPECT_EQ(clock().day, 1);
  // The day field: typed digits shift in and Enter stores them.
  Key(0, u'\t');
  Key(0, u'1'), Key(0, u'2');
  EXPECT_NE(Line(uint32_t(date_row)).find("02/12/2024"), std::string::npos);
  EXPECT_EQ(clock().day, 1);  // not yet stored
  Key(0, u'\r');
  EXPECT_EQ(clock().day, 12);
  // Esc drops typed digits.
  Key(0, u'9'), Key(0x17);
  EXPECT_EQ(clock().year, 2024);

  FocusOn("System Time");
  int time_row = Find("System Time");
  EXPECT_NE(Line(uint32_t(time_row)).find("[23:10:59]"), std::string::npos);
  Key(0, u'+');  // 23 -> 0
  EXPECT_EQ(clock().hour, 0);
  Key(0, u'\t'), Key(0, u'\t'), Key(0, u'+');  // second 59 -> 0
  EXPECT_EQ(clock().second, 0);
  EXPECT_EQ(clock().minute, 10);
}

TEST_F(SetupScreenTest, ACheckboxTogglesItsByte) {
  constexpr uint32_t kSetup = 0;
  constexpr uint16_t kFastBoot = 0xC8;
  std::vector<uint8_t> setup(452, 0);
  setup[kFastBoot + 1] = 1;  // Full Screen Logo on
  engine::VariableCacheState& c = engine::Ctx().variables;
  ASSERT_EQ(engine::CopyCachedVariableBytes(true, c.cache, c.cache_count, kSetup, 0, uint32_t(setup.size()),
                                            setup.data()),
            EFI_SUCCESS);
  ASSERT_EQ(OpenApp(PageOf(10015)), EFI_SUCCESS);
  ASSERT_EQ(textui::DrawScreenApp(app), EFI_SUCCESS);
  FocusOn("Fast Boot");
  auto byte_at = [&](uint16_t offset) {
    uint8_t b = 0xEE;
    EXPECT_EQ(engine::GetCachedVariableBytes(kSetup, offset, 1, &b, false), EFI_SUCCESS);
    return b;
  };
  Key(0, u'+');
  EXPECT_EQ(byte_at(kFastBoot), 1);
  EXPECT_EQ(byte_at(kFastBoot + 1), 1);
  Key(0, u'+');
  EXPECT_EQ(byte_at(kFastBoot), 0);
}

TEST_F(SetupScreenTest, TheResetButtonPutsBackItsStoreAcrossTheFormSet) {
  constexpr uint32_t kTimeout = 2;
  constexpr uint16_t kCoreVoltage = 2;
  // A one-of and a check box whose manufacturing defaults are carried on their flags alone.
  constexpr uint32_t kSetup = 0;
  constexpr uint16_t kRatioMode = 0, kSmt = 0x30;
  uint16_t changed = 1300, wait = 7;
  uint8_t manual = 1, off = 0;
  ASSERT_EQ(engine::SetCachedVariableBytes(kOcSetup, kCoreVoltage, 2, &changed), EFI_SUCCESS);
  ASSERT_EQ(engine::SetCachedVariableBytes(kTimeout, 0, 2, &wait), EFI_SUCCESS);
  ASSERT_EQ(engine::SetCachedVariableBytes(kOcSetup, kRatioMode, 1, &manual), EFI_SUCCESS);
  ASSERT_EQ(engine::SetCachedVariableBytes(kSetup, kSmt, 1, &off), EFI_SUCCESS);
  ASSERT_EQ(OpenApp(PageOf(10018)), EFI_SUCCESS);
  ASSERT_EQ(textui::DrawScreenApp(app), EFI_SUCCESS);
  FocusOn("Load Manufacturing Defaults");
  auto word = [](uint32_t variable, uint16_t offset) {
    uint16_t v = 0;
    EXPECT_EQ(engine::GetCachedVariableBytes(variable, offset, 2, &v, false), EFI_SUCCESS);
    return v;
  };
  // Other keys do nothing; Enter loads the manufacturing values of questions on other pages too.
  Key(0, u'+');
  EXPECT_EQ(word(kOcSetup, kCoreVoltage), 1300);
  Key(0, u'\r');
  EXPECT_EQ(last, EFI_SUCCESS);
  EXPECT_EQ(word(kOcSetup, kCoreVoltage), 1150);
  EXPECT_EQ(word(kTimeout, 0), 1);
  auto byte = [](uint32_t variable, uint16_t offset) {
    uint8_t v = 0xFF;
    EXPECT_EQ(engine::GetCachedVariableBytes(variable, offset, 1, &v, false), EFI_SUCCESS);
    return v;
  };
  EXPECT_EQ(byte(kOcSetup, kRatioMode), 0);  // Auto
  EXPECT_EQ(byte(kSetup, kSmt), 1);
}

TEST_F(SetupScreenTest, AnActionPressedMarksAResetOnlyWhenItAsksForOne) {
  constexpr uint32_t kSetupAction = 0x21;
  uint16_t selector = 11;
  ASSERT_EQ(engine::SetCachedVariableBytes(kSetupAction, 0, 2, &selector), EFI_SUCCESS);
  ASSERT_EQ(OpenApp(PageOf(10013)), EFI_SUCCESS);
  ASSERT_EQ(textui::DrawScreenApp(app), EFI_SUCCESS);
  FocusOn("Refresh Readings");
  auto* record = const_cast<engine::SetupControlRecord*>(Pane()->records[Pane()->focused]);
  // Without the reset bit a press marks nothing; with it, the screen's reset flag is set.
  engine::ResetRequiredFlag() = 0;
  Key(0, u'\r');
  EXPECT_EQ(last, EFI_SUCCESS);
  EXPECT_EQ(engine::ResetRequiredFlag(), 0);
  record->flags |= engine::control_flag::kResetRequired;
  Key(0, u'\r');
  EXPECT_EQ(engine::ResetRequiredFlag(), 1);
  record->flags &= ~engine::control_flag::kResetRequired;
  engine::ResetRequiredFlag() = 0;
}

TEST_F(QuestionControlTest, ALabelIsCutToItsWidthAndTellsItsOwnerOfEnter) {
  const engine::SetupControlRecord* record = Question(u"Load Manufacturing Defaults");
  ASSERT_NE(record, nullptr);
  textui::LabelControl* label = nullptr;
  ASSERT_EQ(textui::CreateObject(textui::LabelControlTable(), &label), EFI_SUCCESS);
  textui::UiObject* o = textui::Obj(label);
  int told = 0;
  auto count = [](void* context, textui::UiObject*, void*) { ++*static_cast<int*>(context); };
  ASSERT_EQ(o->table->SetNotify(o, &told, count, nullptr), EFI_SUCCESS);
  ASSERT_EQ(o->table->Initialize(o, record), EFI_SUCCESS);
  ASSERT_EQ(o->table->MoveTo(o, kColumn, kRow), EFI_SUCCESS);
  ASSERT_EQ(o->table->Resize(o, 20, 1), EFI_SUCCESS);
  ASSERT_EQ(o->table->Draw(o), EFI_SUCCESS);
  engine::FlushTextScreen();
  EXPECT_EQ(Row(kRow).substr(kColumn), "Load Manufacturing D");
  textui::InputSource source{};
  source.action.kind = textui::ActionKind::Key;
  source.action.key.key = {0, u'+'};
  EXPECT_EQ(o->table->OnAction(o, &source), EFI_UNSUPPORTED);
  source.action.key.key = {0, u'\r'};
  EXPECT_EQ(o->table->OnAction(o, &source), EFI_SUCCESS);
  EXPECT_EQ(told, 1);
  textui::DestroyObject(&label);
}

TEST(QuestionValue, RangesTextsStepsAndRefresh) {
  NumericRange byte{uint64_t(-5) & 0xFF, 5, 1, 1, Radix::Signed};
  EXPECT_TRUE(textui::InRange(byte, 0xFF));   // -1
  EXPECT_TRUE(textui::InRange(byte, 0xFB));   // -5
  EXPECT_FALSE(textui::InRange(byte, 0xFA));  // -6
  EXPECT_FALSE(textui::InRange(byte, 6));
  // A typed number fits its width as a signed or an unsigned number of that many bytes.
  struct Fit {
    NumericRange range;
    uint64_t value;
    bool fits;
  } fits[] = {
      {{0, 0, 0, 2, Radix::Signed}, uint64_t(-32768), true},
      {{0, 0, 0, 2, Radix::Signed}, 32767, true},
      {{0, 0, 0, 2, Radix::Signed}, 32768, false},
      {{0, 0, 0, 2, Radix::Signed}, uint64_t(-32769), false},
      {{0, 0, 0, 2, Radix::Signed}, 65636, false},
      {{0, 0, 0, 2, Radix::Unsigned}, 65535, true},
      {{0, 0, 0, 2, Radix::Unsigned}, 65636, false},
      {{0, 0, 0, 1, Radix::Hexadecimal}, 0x100, false},
      {{0, 0, 0, 8, Radix::Unsigned}, UINT64_MAX, true},
      {{0, 0, 0, 8, Radix::Signed}, uint64_t(INT64_MIN), true},
  };
  for (const Fit& f : fits) EXPECT_EQ(textui::FitsWidth(f.range, f.value), f.fits) << f.value;
  NumericRange unsigned_byte{10, 20, 3, 1, Radix::Unsigned};
  EXPECT_FALSE(textui::StepNumeric(unsigned_byte, 19, true).has_value());  // 22 passes the maximum
  EXPECT_EQ(textui::StepNumeric(unsigned_byte, 17, true), 20u);
  EXPECT_FALSE(textui::StepNumeric(unsigned_byte, 10, false).has_value());
  EXPECT_EQ(textui::StepNumeric(byte, 0xFF, false), 0xFEu);

  struct Text {
    NumericRange range;
    uint64_t value;
    const char16_t* text;
  };
  const Text texts[] = {
      {{0, ~0ull, 1, 8, Radix::Unsigned}, (1ull << 63) + 5, u"9223372036854775813"},
      {{0, ~0ull, 1, 8, Radix::Signed}, 5'000'000'000ull, u"5000000000"},
      {{0, ~0ull, 1, 8, Radix::Signed}, uint64_t(-7), u"-7"},
      {{0, 0xFF, 1, 1, Radix::Signed}, 0xFF, u"-1"},
      {{0, 0xFFFF, 1, 2, Radix::Hexadecimal}, 0xBEEF, u"beef"},
  };
  for (const Text& t : texts) {
    efi::Char16 buffer[textui::kNumericTextCapacity] = {};
    textui::FormatNumeric(t.range, t.value, buffer, textui::kNumericTextCapacity);
    EXPECT_EQ(std::u16string_view(reinterpret_cast<const char16_t*>(buffer)), t.text) << t.value;
  }

  // No interval never fires; an interval of 3 fires on every third tick.
  textui::RefreshCountdown never = textui::MakeRefreshCountdown(0), every3 = textui::MakeRefreshCountdown(3);
  int fired = 0, fired_never = 0;
  for (int i = 0; i < 600; i++)
    fired += textui::TickRefresh(every3), fired_never += textui::TickRefresh(never);
  EXPECT_EQ(fired, 200);
  EXPECT_EQ(fired_never, 0);
}

}  // namespace
}  // namespace textui_test
