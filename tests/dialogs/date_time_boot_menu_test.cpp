// The date and time dialog (the record's rules, following the clock until typing, Save and its failure)
// and the boot menu popup (enabled items only, the item named is the item booted).
#include "boot/context.h"
#include "boot/options/boot_list.h"
#include "boot/options/boot_options.h"
#include "frontend/boot_menu.h"
#include "frontend/screens/date_time_dialog.h"
#include "frontend/tree/item_event_handler.h"
#include "frontend/tree/item_model.h"
#include "frontend/tree/item_types.h"
#include "gui/controls/owner_events.h"
#include "platform/system.h"
#include "tests/dialogs/fixture.h"

namespace dialogs_test {
namespace {

using frontend::DateTimeField;
using L = frontend::LayoutType;
namespace it = frontend::item_type;

constexpr TableRow kDateTimeTree[] = {
    {40960, 0, L::Popup, it::kDialogRoot, 40987},
    {40961, 40960, L::Picture, 0, 40988},
    {40962, 40960, L::Picture, 0, 40989},
    {40963, 40960, L::Caption, it::kText, 40990},
    {40964, 40960, L::Caption, it::kText, 40991},
    {40965, 40960, L::Page, 0, 40992},
    {40969, 40965, L::Caption, it::kText, 40996},
    {40972, 40965, L::Caption, it::kText, 40999},
    {40966, 40965, L::Caption, it::kText, 40993},
    {40970, 40965, L::EditBox, it::kMonth, 40997},
    {40971, 40965, L::Caption, it::kText, 40998},
    {40973, 40965, L::EditBox, it::kDay, 41000},
    {40974, 40965, L::Caption, it::kText, 41001},
    {40967, 40965, L::EditBox, it::kYear, 40994},
    {40975, 40960, L::Page, 0, 41002},
    {40976, 40975, L::Caption, it::kText, 41003},
    {40979, 40975, L::Caption, it::kText, 41006},
    {40982, 40975, L::Caption, it::kText, 41009},
    {40977, 40975, L::EditBox, it::kHour, 41004},
    {40978, 40975, L::Caption, it::kText, 41005},
    {40980, 40975, L::EditBox, it::kMinute, 41007},
    {40981, 40975, L::Caption, it::kText, 41008},
    {40983, 40975, L::EditBox, it::kSecond, 41010},
    {40984, 40960, L::Page, 0, 41011},
    {40985, 40984, L::PushButton, it::kTextButton, 41012},
    {40986, 40984, L::PushButton, it::kTextButton, 41013},
};

efi::Time At(uint16_t year, uint8_t month, uint8_t day, uint8_t hour = 10, uint8_t minute = 0,
             uint8_t second = 0) {
  efi::Time t{};
  t.year = year, t.month = month, t.day = day, t.hour = hour, t.minute = minute, t.second = second;
  t.time_zone = 2047;  // unspecified
  return t;
}

TEST(DateTimeRules, TypedValuesAreKeptWithinTheCalendar) {
  struct Case {
    efi::Time before;
    DateTimeField field;
    uint64_t value;
    uint16_t year;
    uint8_t month, day, hour;
  };
  const Case cases[] = {
      {At(2024, 1, 31), DateTimeField::Month, 2, 2024, 2, 29, 10},  // leap year
      {At(2023, 1, 31), DateTimeField::Month, 2, 2023, 2, 28, 10},
      {At(2024, 2, 29), DateTimeField::Year, 2023, 2023, 2, 28, 10},  // the day follows the year too
      {At(2024, 5, 5), DateTimeField::Year, 1990, 1998, 5, 5, 10},
      {At(2024, 5, 5), DateTimeField::Year, 2150, 2097, 5, 5, 10},
      {At(2024, 5, 5), DateTimeField::Month, 0, 2024, 1, 5, 10},
      {At(2024, 5, 5), DateTimeField::Month, 13, 2024, 12, 5, 10},
      {At(2024, 4, 5), DateTimeField::Day, 31, 2024, 4, 30, 10},
      {At(2024, 4, 5), DateTimeField::Day, 0, 2024, 4, 1, 10},
      {At(2024, 4, 5), DateTimeField::Hour, 24, 2024, 4, 5, 0},
  };
  for (const Case& c : cases) {
    efi::Time t = c.before;
    frontend::ApplyDateTimeField(t, c.field, c.value);
    EXPECT_EQ(t.year, c.year);
    EXPECT_EQ(t.month, c.month);
    EXPECT_EQ(t.day, c.day);
    EXPECT_EQ(t.hour, c.hour);
  }
  efi::Time t = At(2024, 4, 5, 10, 30, 30);
  frontend::ApplyDateTimeField(t, DateTimeField::Minute, 60);
  frontend::ApplyDateTimeField(t, DateTimeField::Second, 99);
  EXPECT_EQ(t.minute, 0);
  EXPECT_EQ(t.second, 0);
  EXPECT_EQ(frontend::DaysInMonth(2000, 2), 29);
  EXPECT_EQ(frontend::DaysInMonth(2100, 2), 28);
}

class DateTimeTest : public DialogBench {
 protected:
  efi::Time Clock() {
    efi::Time t{};
    EXPECT_EQ(platform::Runtime().GetTime(&t, nullptr), EFI_SUCCESS);
    return t;
  }
  // Moves the firmware clock and the loop's clock together.
  void Wait(uint64_t ms) {
    m.Advance(ms * 1000);
    clock.now += ms;
  }
  // From the month field down the rows to Save: Left and Right move within a row, Up and Down between rows.
  // From the month field over the other five fields to Save: Down walks every field of the popup in turn.
  void ToSave() {
    for (int field = 0; field < 6; field++) script->Key(efi::scan::kDown);
  }
};

// The dialog is its table; a committed field reaches the time being edited through the item event handler,
// by the rules above, and the fields show it.
TEST_F(DateTimeTest, TheTableIsShownAndCommittedFieldsGoThroughTheHandler) {
  struct Case {
    uint32_t field;
    uint64_t value;
    uint8_t month, day, hour;
  };
  const Case cases[] = {
      {it::kMonth, 2, 2, 29, 10},  // from 31 January 2024
      {it::kHour, 24, 2, 29, 0},
  };
  m.SetCalendar(At(2024, 1, 31));
  script->Then([&] {
    const frontend::GuiItemNode* root = ExpectTableTree(kDateTimeTree);
    ASSERT_NE(root, nullptr);
    // month / day / year at 370, 462 and 554 in the date row, Save and Cancel in the button row.
    ExpectPlaced(40970, 370, 306 + 34, 70, 46);
    ExpectPlaced(40967, 554, 306 + 34, 70, 46);
    ExpectPlaced(40983, 554, 386 + 34, 70, 46);
    ExpectPlaced(40985, 493, 512 + 10, 130, 35);
    ExpectPlaced(40986, 633, 512 + 10, 130, 35);
    // The two buttons take the shared look without its disabled text colour.
    for (uint32_t button : {40985u, 40986u}) {
      const frontend::GuiItemNode* node =
          frontend::FindNodeById(const_cast<frontend::GuiItemNode*>(root), button);
      ASSERT_NE(node, nullptr);
      EXPECT_EQ(node->attributes.Find(gui::attribute::kDisabledText), nullptr);
      EXPECT_NE(node->attributes.Find(gui::attribute::kFocusedText), nullptr);
    }
    const efi::Time& editing = frontend::CurrentDialogValues().editing_time;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.field);
      const frontend::GuiItemNode* field = nullptr;
      frontend::ForEachNode(const_cast<frontend::GuiItemNode*>(root), [&](frontend::GuiItemNode& node) {
        if (node.record && node.record->item_type == c.field) field = &node;
      });
      ASSERT_NE(field, nullptr);
      frontend::CurrentItemEvents().OnControlEvent(frontend::OwnerValueOf(*field->record),
                                                   gui::owner_event::kChosen, &c.value);
      EXPECT_EQ(editing.month, c.month);
      EXPECT_EQ(editing.day, c.day);
      EXPECT_EQ(editing.hour, c.hour);
    }
    EXPECT_TRUE(Shows(u"29"));
  });
  script->Esc();
  frontend::ShowDateTimeDialog();
  EXPECT_EQ(Clock().month, 1);  // Cancel: the clock as it was
  EXPECT_TRUE(script->empty());
}

TEST_F(DateTimeTest, MonthChangeLimitsTheDayAndSaveSetsTheClock) {
  m.SetCalendar(At(2024, 1, 31));
  script->Then([&] {
    EXPECT_TRUE(Shows(u"System Date & Time setting"));
    EXPECT_TRUE(Shows(u"2024"));
    EXPECT_TRUE(Shows(u"31"));
    Shot("date_time");
  });
  script->Type(u"2");
  script->Enter();
  script->Then([&] { EXPECT_TRUE(Shows(u"29")); });
  ToSave();
  script->Enter();
  frontend::ShowDateTimeDialog();
  efi::Time now = Clock();
  EXPECT_EQ(now.year, 2024);
  EXPECT_EQ(now.month, 2);
  EXPECT_EQ(now.day, 29);
  EXPECT_TRUE(script->empty());
}

TEST_F(DateTimeTest, TypingStopsFollowingTheClockAndCancelSetsNothing) {
  m.SetCalendar(At(2024, 6, 1, 10, 0, 0));
  script->Then([&] { Wait(2000); });
  script->Then([&] {});
  script->Type(u"3");  // the month field: the fields stop following the clock
  script->Enter();
  script->Then([&] { Wait(5000); });
  script->Then([&] {});
  ToSave();
  script->Enter();
  frontend::ShowDateTimeDialog();
  efi::Time now = Clock();
  EXPECT_EQ(now.month, 3);
  EXPECT_EQ(now.second, 2);  // what the fields showed when typing began

  m.SetCalendar(At(2024, 6, 1, 10, 0, 0));
  script->Type(u"7"), script->Enter(), script->Esc();
  frontend::ShowDateTimeDialog();
  EXPECT_EQ(Clock().month, 6);
}

efi::Status EFIAPI RefuseSetTime(efi::Time*) { return EFI_DEVICE_ERROR; }

TEST_F(DateTimeTest, AClockThatRefusesTheTimeSaysSoAndTheDialogStays) {
  m.SetCalendar(At(2024, 6, 1));
  auto& slot = const_cast<decltype(platform::Runtime().SetTime)&>(platform::Runtime().SetTime);
  auto kept = slot.pointer;
  slot.pointer = &RefuseSetTime;
  script->Type(u"3"), script->Enter();
  ToSave();
  script->Enter();
  script->Then([&] { EXPECT_TRUE(Shows(u"The date and time could not be set.")); });
  script->Enter();  // the error box
  script->Then([&] { EXPECT_TRUE(Shows(u"System Date & Time setting")); });
  script->Esc();
  frontend::ShowDateTimeDialog();
  slot.pointer = kept;
  EXPECT_EQ(Clock().month, 6);
  EXPECT_TRUE(script->empty());
}

}  // namespace
}  // namespace dialogs_test

namespace dialogs_test {
namespace {

constexpr TableRow kBootMenuTree[] = {
    {40960, 0, L::Popup, it::kDialogRoot, 40969},
    {40961, 40960, L::Picture, 0, 40970},
    {40962, 40960, L::Picture, 0, 40971},
    {40963, 40960, L::ControlRow, 0, 40972},
    {40964, 40963, L::Caption, it::kDialogText, 40973},
    {40965, 40963, L::Separator, 0, 40974},
    {40967, 40963, L::OptionList, it::kTextList, 40976},
    {40968, 40960, L::PushButton, it::kDialogText, 40977},
};

class BootMenuTest : public DialogBench {
 protected:
  using Bytes = std::vector<uint8_t>;
  void SetUp() override { boot::ResetBootContext(); }
  void TearDown() override { boot::ResetBootContext(); }
  static Bytes PathOf(const std::u16string& file) {
    Bytes path = host::FilePathNode(file);
    path.insert(path.end(), {0x7F, 0xFF, 4, 0});
    return path;
  }
  // A load option that the machine runs as an image which notes BootCurrent and returns.
  void AddOption(uint16_t number, uint32_t attributes, const std::u16string& description) {
    std::u16string file = u"\\" + description + u".efi";
    Bytes path = PathOf(file);
    Bytes option{uint8_t(attributes), 0, 0, 0, uint8_t(path.size()), 0};
    for (char16_t c : description) option.push_back(uint8_t(c)), option.push_back(0);
    option.push_back(0), option.push_back(0);
    option.insert(option.end(), path.begin(), path.end());
    std::u16string name = u"Boot000" + std::u16string(1, char16_t(u'0' + number));
    m.SetVariable(name, efi::kGlobalVariableGuid, option);
    m.RegisterImage(path, [this, description](efi::Handle, efi::SystemTable*) {
      booted.push_back(description);
      current = m.Variable(u"BootCurrent", efi::kGlobalVariableGuid);
      return EFI_SUCCESS;
    });
  }
  void Open() {
    ASSERT_EQ(boot::BuildOptionLists(), EFI_SUCCESS);
    host::Outcome outcome = m.Run([] {
      frontend::ShowBootMenuPopup();
      return EFI_SUCCESS;
    });
    EXPECT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  }
  std::vector<std::u16string> booted;
  std::optional<Bytes> current;
};

TEST_F(BootMenuTest, ListsTheEnabledItemsInBootOrderAndBootsTheOneNamed) {
  AddOption(1, 1, u"Alpha");
  AddOption(2, 0, u"Bravo");  // not active
  AddOption(3, 1, u"Charlie");
  m.SetVariable(u"BootOrder", efi::kGlobalVariableGuid, Bytes{3, 0, 1, 0, 2, 0});
  script->Then([&] {
    EXPECT_TRUE(Shows(u"Boot Menu"));
    EXPECT_TRUE(Shows(u"Charlie"));
    EXPECT_TRUE(Shows(u"Alpha"));
    EXPECT_FALSE(Shows(u"Bravo"));
    ExpectTableTree(kBootMenuTree);
    ExpectPlaced(40968, 638, 594, 130, 35);
    Shot("boot_menu");
    // Nothing is focused until a key moves into the menu.
    EXPECT_EQ(context->focus().current(), nullptr);
  });
  script->Enter();                // on nothing
  script->Key(efi::scan::kDown);  // into the list, on its first line
  script->Key(efi::scan::kDown);
  script->Enter();
  Open();
  EXPECT_EQ(booted, std::vector<std::u16string>{u"Alpha"});
  EXPECT_EQ(current, (Bytes{1, 0}));
  EXPECT_FALSE(Shows(u"Boot Menu"));
  EXPECT_TRUE(script->empty());
}

TEST_F(BootMenuTest, CancelBootsNothingAndNoDeviceSaysSo) {
  AddOption(1, 1, u"Alpha");
  m.SetVariable(u"BootOrder", efi::kGlobalVariableGuid, Bytes{1, 0});
  script->Esc();
  Open();
  EXPECT_TRUE(booted.empty());

  m.DeleteVariable(u"Boot0001", efi::kGlobalVariableGuid);
  m.DeleteVariable(u"BootOrder", efi::kGlobalVariableGuid);
  boot::ResetBootContext();
  script->Then([&] { EXPECT_TRUE(Shows(u"The system cannot find any bootable devices.")); });
  script->Enter();
  Open();
  EXPECT_TRUE(booted.empty());
  EXPECT_TRUE(script->empty());
}

TEST_F(BootMenuTest, TheHotKeyOpensTheMenuOnlyOnTheOnePageViewWhenTheBoardAllowsIt) {
  AddOption(1, 1, u"Alpha");
  m.SetVariable(u"BootOrder", efi::kGlobalVariableGuid, Bytes{1, 0});
  ASSERT_EQ(boot::BuildOptionLists(), EFI_SUCCESS);
  const efi::Guid kSwitches = efi::MakeGuid("0024FD50-3BC1-436C-BDDD-2C92515C1285");
  Bytes switches(29, 0);
  m.SetVariable(u"SIBoardItemControl", kSwitches, switches);
  frontend::BootMenuHotKey(true);  // byte 1 clear: nothing opens, nothing waits
  switches[1] = 1;
  m.SetVariable(u"SIBoardItemControl", kSwitches, switches);
  frontend::BootMenuHotKey(false);  // the Advanced mode: nothing
  m.SetVariable(u"SIBoardItemControl", kSwitches, Bytes{0});
  frontend::BootMenuHotKey(true);  // too short to hold the switch
  m.SetVariable(u"SIBoardItemControl", kSwitches, switches);
  script->Then([&] { EXPECT_TRUE(Shows(u"Alpha")); });
  script->Esc();
  frontend::BootMenuHotKey(true);
  EXPECT_TRUE(script->empty());
}

// The boot menu at power-on comes up over a black page, whatever the power-on screen left, and the page goes
// with the list.
class PowerOnMenuTest : public DialogBench {
 protected:
  void SetUp() override { boot::ResetBootContext(); }
  void TearDown() override {
    frontend::BindSelectFromList(nullptr);
    boot::ResetBootContext();
  }
  // The list: one pass draws the screen, and what lies behind the list is read.
  static efi::Status List(efi::HiiHandle, uint16_t, uint16_t, textui::ListItem*, uint16_t, uint16_t*) {
    bench->app().RunPass(gui::LoopKind::Main);
    behind = bench->display.Pixel(5, 5);
    return EFI_UNSUPPORTED;
  }
  static inline PowerOnMenuTest* bench = nullptr;
  static inline uint32_t behind = 0;
};

TEST_F(PowerOnMenuTest, TheListComesUpOverABlackPage) {
  auto* left = new gui::CWidget(context->ContentLayer());
  left->SetPosition(0, 0);
  left->SetSize(int32_t(kWidth), int32_t(kHeight));
  left->SetBackground(0xFFFFFFFF);
  app().RunPass(gui::LoopKind::Main);
  bench = this;
  frontend::BindSelectFromList(&List);
  EXPECT_EQ(frontend::BuildBootMenuList(), EFI_UNSUPPORTED);
  EXPECT_EQ(behind & 0xFFFFFF, 0u);
  app().RunPass(gui::LoopKind::Main);
  EXPECT_EQ(display.Pixel(5, 5) & 0xFFFFFF, 0xFFFFFFu);
}

}  // namespace
}  // namespace dialogs_test
