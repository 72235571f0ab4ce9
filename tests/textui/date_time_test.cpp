// Dates and times where a form keeps them (a variable, the wake-up time, the clock) as the text screen's
// date and time controls step, type and click them, and the string, password and date rows whose prompts
// wrap over the rows they need.
#include "engine/forms/callbacks.h"
#include "engine/forms/forms.h"
#include "tests/engine/ifr_builder.h"
#include "tests/textui/board_forms.h"
#include "textui/controls/date_time_control.h"
#include "textui/screen/page_tab_bar.h"

namespace textui_test {
namespace {

using Bytes = std::vector<uint8_t>;
using namespace ifr_build;

constexpr uint16_t kDatePrompt = 2, kTimePrompt = 3, kWakePrompt = 4, kStringPrompt = 5, kPasswordPrompt = 6,
                   kHelp = 7;
constexpr uint16_t kDate = 1, kTime = 2, kWake = 3, kText = 4, kSecret = 5;
constexpr uint8_t kInVariable = 0x00, kWakeupTime = 0x20;
constexpr uint16_t kDateOffset = 0, kTimeOffset = 4, kTextOffset = 8, kSecretOffset = 24;
constexpr uint16_t kStoreSize = 40;

Bytes QuestionOp(Op op, uint16_t prompt, uint16_t id, uint16_t offset, const Bytes& rest) {
  return Op_(op, Cat({U16(prompt), U16(kHelp), U16(id), U16(kStore), U16(offset), {0}, rest}));
}

class DateTimeTest : public AddedFormsTest {
 protected:
  // A form of a date and a time in a variable, a wake-up date, a string and a password; `long_prompts`
  // gives the first, the string and the password prompts too long for the cells left of the values.
  void AddForm(bool long_prompts) {
    Bytes forms =
        Package({FormSet(engine::forms::kPlatformSetupClassGuid), EfiStore(kStore, kStoreSize, u"Stamps"),
                 Form(1, Cat({QuestionOp(Op::Date, kDatePrompt, kDate, kDateOffset, {kInVariable}),
                              QuestionOp(Op::Time, kTimePrompt, kTime, kTimeOffset, {kInVariable}),
                              QuestionOp(Op::Date, kWakePrompt, kWake, 0, {kWakeupTime}),
                              QuestionOp(Op::String, kStringPrompt, kText, kTextOffset, {0, 8, 0}),
                              QuestionOp(Op::Password, kPasswordPrompt, kSecret, kSecretOffset,
                                         Cat({U16(0), U16(8)}))})),
                 End()});
    std::u16string date = long_prompts ? u"Inspection date of the board" : u"Inspected";
    std::u16string text = long_prompts ? u"Owner name as printed on the label" : u"Owner";
    std::u16string secret =
        long_prompts
            ? u"Service password of the board, asked before every service visit and again before each "
              u"firmware update is started"
            : u"Service";
    Bytes strings = hii_test::Strings(
        "en-US", {hii_test::Ucs2(u"Stamps"), hii_test::Ucs2(date), hii_test::Ucs2(u"Checked at"),
                  hii_test::Ucs2(u"Wake on"), hii_test::Ucs2(text), hii_test::Ucs2(secret),
                  hii_test::Ucs2(u"Help"), hii_test::EndBlock()});
    // 31 January 2024, 10:20:30.
    Bytes stamps(kStoreSize, 0);
    const Bytes start = {0xE8, 0x07, 1, 31, 10, 20, 30, 0, 'J', 0, 'o', 0};
    std::copy(start.begin(), start.end(), stamps.begin());
    m.SetVariable(u"Stamps", kStoreGuid, stamps);
    AddForms(hii_test::List({forms, strings}));
  }
  Bytes Stored(uint16_t offset, uint16_t size) {
    Bytes b(size);
    EXPECT_EQ(
        engine::GetCachedVariableBytes(AddedQuestion(kDate)->variable_id, offset, size, b.data(), false),
        EFI_SUCCESS);
    return b;
  }
  textui::DateTimeControl* Focused() {
    return reinterpret_cast<textui::DateTimeControl*>(Pane()->controls[Pane()->focused]);
  }
  efi::Status Pointer(uint32_t kind, uint32_t row, uint32_t column) {
    textui::InputSource source{};
    source.action.kind = textui::ActionKind::Mouse;
    source.action.mouse = {row, column, kind};
    textui::UiObject* o = Pane()->controls[Pane()->focused];
    return o->table->OnAction(o, &source);
  }
};

TEST_F(DateTimeTest, AVariableTakesEachFieldInItsRangeAndTheWakeUpTimeIsArmedByAWrite) {
  AddForm(false);
  efi::Time t{};
  ASSERT_EQ(engine::forms::ReadDateTimeValue(AddedQuestion(kDate), &t), EFI_SUCCESS);
  EXPECT_EQ(t.year, 2024);
  EXPECT_EQ(t.month, 1);
  EXPECT_EQ(t.day, 31);
  EXPECT_EQ(t.hour, 0);
  // A variable keeps 31 February; a month or day out of range keeps the stored one.
  struct Case {
    uint16_t year;
    uint8_t month, day;
    Bytes stored;
  } dates[] = {
      {2025, 2, 31, {0xE9, 0x07, 2, 31}},
      {2026, 13, 0, {0xEA, 0x07, 2, 31}},
  };
  for (const Case& c : dates) {
    efi::Time d{};
    d.year = c.year, d.month = c.month, d.day = c.day;
    EXPECT_EQ(engine::forms::WriteDateTimeValue(AddedQuestion(kDate), d), EFI_SUCCESS);
    EXPECT_EQ(Stored(kDateOffset, 4), c.stored) << c.year;
  }
  efi::Time time{};
  time.hour = 24, time.minute = 5, time.second = 60;
  EXPECT_EQ(engine::forms::WriteDateTimeValue(AddedQuestion(kTime), time), EFI_SUCCESS);
  EXPECT_EQ(Stored(kTimeOffset, 3), (Bytes{10, 5, 30}));

  // The wake-up time: a date leaves its time as it was, and the write arms it.
  efi::Time wake{2024, 5, 6, 7, 8, 9, 0, 0, 0, 0, 0};
  ASSERT_EQ(m.table()->runtime_services->SetWakeupTime(false, &wake), EFI_SUCCESS);
  efi::Time date{};
  date.year = 2025, date.month = 6, date.day = 30;
  EXPECT_EQ(engine::forms::WriteDateTimeValue(AddedQuestion(kWake), date), EFI_SUCCESS);
  bool enabled = false, pending = false;
  efi::Time now{};
  ASSERT_EQ(m.table()->runtime_services->GetWakeupTime(&enabled, &pending, &now), EFI_SUCCESS);
  EXPECT_TRUE(enabled);
  EXPECT_EQ(now.year, 2025);
  EXPECT_EQ(now.month, 6);
  EXPECT_EQ(now.day, 30);
  EXPECT_EQ(now.hour, 7);
  date.month = 2;  // the wake-up time has no 30 February
  EXPECT_NE(engine::forms::WriteDateTimeValue(AddedQuestion(kWake), date), EFI_SUCCESS);
}

TEST_F(DateTimeTest, ASteppedFieldStaysShownAndTheClickCountsAsEnter) {
  AddForm(false);
  OpenAt(kDate);
  FocusOn("Inspected");
  // Month up from 31 January: a variable keeps 31 February, and the month stays shown from its digits.
  Key(0, u'+');
  EXPECT_EQ(Stored(kDateOffset, 4), (Bytes{0xE8, 0x07, 2, 31}));
  EXPECT_TRUE(Focused()->control.active);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(Focused()->digits)), u"02");
  // A click on the row is Enter: the next field.
  const textui::UiControl& c = Focused()->control;
  EXPECT_EQ(Pointer(textui::mouse_event::kLeftClick, c.row, uint32_t(c.column + 2)), EFI_SUCCESS);
  EXPECT_EQ(Focused()->field, textui::kDayField);
  // Typed digits: a pointer that only moves leaves them, a click elsewhere stores them.
  Key(0, u'1'), Key(0, u'5');
  EXPECT_EQ(Pointer(textui::mouse_event::kMove, c.row, c.column), EFI_UNSUPPORTED);
  EXPECT_EQ(Stored(kDateOffset, 4)[3], 31);
  EXPECT_EQ(Pointer(textui::mouse_event::kLeftClick, uint32_t(c.row + 5), c.column), EFI_UNSUPPORTED);
  EXPECT_EQ(Stored(kDateOffset, 4)[3], 15);
  EXPECT_FALSE(Focused()->control.active);
}

// A click on a string or password row opens its popup, as Enter does.
TEST_F(DateTimeTest, AClickOnAStringOrPasswordRowOpensItsPopup) {
  AddForm(false);
  OpenAt(kDate);
  FocusOn("Owner");
  const textui::UiControl* c = reinterpret_cast<textui::UiControl*>(Pane()->controls[Pane()->focused]);
  efi::Status clicked = EFI_UNSUPPORTED;
  RunWithKeys([&] { clicked = Pointer(textui::mouse_event::kLeftClick, c->row, uint32_t(c->column + 2)); },
              {Char(u'e'), kEnter});
  EXPECT_EQ(clicked, EFI_SUCCESS);
  EXPECT_EQ(Stored(kTextOffset, 8), (Bytes{'J', 0, 'o', 0, 'e', 0, 0, 0}));
  // A first password: typed and confirmed, no current one asked.
  FocusOn("Service");
  c = reinterpret_cast<textui::UiControl*>(Pane()->controls[Pane()->focused]);
  RunWithKeys([&] { clicked = Pointer(textui::mouse_event::kLeftClick, c->row, uint32_t(c->column + 2)); },
              {Char(u'k'), kEnter, Char(u'k'), kEnter});
  EXPECT_EQ(clicked, EFI_SUCCESS);
  EXPECT_NE(Stored(kSecretOffset, 2), (Bytes{0, 0}));
}

// The clock refuses what it does not keep: going down, a day the month lacks steps down to its last, and a
// year before the clock's first comes back.
TEST_F(SetupScreenTest, AClockDateSteppedDownFindsADayAndAYearTheClockTakes) {
  struct Case {
    efi::Time start;
    int tabs;
    const char* shown;
    uint16_t year;
    uint8_t month, day;
  } cases[] = {
      {{2024, 4, 1, 12, 0, 0, 0, 0, 0, 0, 0}, 1, "04/30/2024", 2024, 4, 30},
      {{1900, 3, 15, 12, 0, 0, 0, 0, 0, 0, 0}, 2, "03/15/1900", 1900, 3, 15},
  };
  for (Case& c : cases) {
    ASSERT_EQ(m.table()->runtime_services->SetTime(&c.start), EFI_SUCCESS);
    Open(10004);
    FocusOn("System Date");
    for (int i = 0; i < c.tabs; i++) Key(0, u'\t');
    Key(0, u'-');
    efi::Time t{};
    ASSERT_EQ(m.table()->runtime_services->GetTime(&t, nullptr), EFI_SUCCESS);
    EXPECT_EQ(t.year, c.year);
    EXPECT_EQ(t.month, c.month);
    EXPECT_EQ(t.day, c.day) << c.shown << " " << int(t.hour) << ":" << int(t.minute);
    EXPECT_NE(Line(uint32_t(Find("System Date"))).find(c.shown), std::string::npos) << c.shown;
    textui::CloseScreenApp(&app);
  }
}

TEST_F(DateTimeTest, LongDateStringAndPasswordPromptsWrapOverTheRowsTheyNeed) {
  AddForm(true);
  OpenAt(kDate);
  struct Case {
    const char* first;
    const char* continued;
    const char* next;
  } rows[] = {
      {"Inspection date", "board", "Checked at"},
      {"Owner name as", "label", "Service password"},
      {"Service password", "started", nullptr},
  };
  for (const Case& c : rows) {
    int first = Find(c.first);
    ASSERT_GE(first, 0) << c.first;
    EXPECT_EQ(Line(uint32_t(first)).find(c.continued), std::string::npos) << c.first;
    int below = Find(c.continued);
    EXPECT_GT(below, first) << c.continued;
    if (c.next) {
      EXPECT_EQ(Find(c.next), below + 1) << c.next;
    }
  }
  // The date's value stays on its first row.
  EXPECT_NE(Line(uint32_t(Find("Inspection date"))).find("01/31/2024]"), std::string::npos);
}

}  // namespace
}  // namespace textui_test
