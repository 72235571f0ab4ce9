// The text setup screen over the board's forms: the string, password and ordered-list questions edited by
// keys (text buffer and variable cache), the tab groups and the scrolled page at 80 x 24, the checks that
// hold the user on a page or stop a save, the exit commands, a language chosen on the page, form sets that
// go away under the screen, and the board's date and time key handling.
#include <algorithm>

#include "engine/forms/callbacks.h"
#include "engine/save/exit_commands.h"
#include "engine/save/services.h"
#include "engine/vars/password_field.h"
#include "tests/engine/ifr_builder.h"
#include "tests/textui/board_forms.h"
#include "textui/controls/board_text_overrides.h"
#include "textui/controls/date_time_control.h"
#include "textui/controls/ordered_list_control.h"
#include "textui/controls/password_control.h"
#include "textui/controls/popup_select_control.h"
#include "textui/list_popup.h"
#include "textui/screen/page_tab_bar.h"

namespace textui_test {
namespace {

constexpr uint32_t kSetup = 0, kTimeout = 2, kPasswords = 5;
constexpr uint16_t kNetworkStack = 0x51, kHostName = 0x60, kVlanId = 0x54, kBootPriority = 0xC0;
constexpr size_t kSetupSize = 452;
constexpr DialogTest::Key kEnd{0x06, 0}, kHome{0x05, 0}, kF10{0x14, 0};

class ScreenTest : public AddedFormsTest {
 protected:
  void SeedSetup(std::initializer_list<std::pair<uint16_t, uint8_t>> bytes) {
    std::vector<uint8_t> setup(kSetupSize, 0);
    for (auto [offset, value] : bytes) setup[offset] = value;
    engine::VariableCacheState& c = engine::Ctx().variables;
    ASSERT_EQ(engine::CopyCachedVariableBytes(true, c.cache, c.cache_count, kSetup, 0, uint32_t(setup.size()),
                                              setup.data()),
              EFI_SUCCESS);
  }
  uint8_t SetupByte(uint16_t offset) {
    uint8_t b = 0xEE;
    EXPECT_EQ(engine::GetCachedVariableBytes(kSetup, offset, 1, &b, false), EFI_SUCCESS);
    return b;
  }
  std::u16string HostName() {
    char16_t text[33] = {};
    EXPECT_EQ(engine::GetCachedVariableBytes(kSetup, kHostName, 64, text, false), EFI_SUCCESS);
    return text;
  }
  // Key() inside a body that dialogs read keys for.
  void KeyWith(DialogTest::Key key, std::vector<DialogTest::Key> dialog_keys) {
    RunWithKeys([&] { Key(key.scan, key.character); }, dialog_keys);
  }
  const engine::SetupControlRecord* Focused() { return Pane()->records[Pane()->focused]; }
};

TEST_F(ScreenTest, AStringIsEditedInItsPopupAndALengthOutOfRangeKeepsTheOldText) {
  SeedSetup({{kNetworkStack, 1}});
  const char16_t old_name[] = u"refboard";
  ASSERT_EQ(engine::SetCachedVariableBytes(kSetup, kHostName, sizeof(old_name), old_name), EFI_SUCCESS);
  Open(10104);
  FocusOn("Host Name");
  EXPECT_NE(Line(uint32_t(Find("Host Name"))).find("refboard"), std::string::npos);
  // The popup starts from the stored text; eight Backspaces and "pc1" make the new one.
  std::vector<DialogTest::Key> keys(8, kBackspace);
  for (char16_t c : std::u16string(u"pc1")) keys.push_back(Char(c));
  keys.push_back(kEnter);
  bool shown = false;
  RunWithKeys([&] { Key(0, u'\r'); }, keys, [&](size_t i) { shown |= i == 0 && Find("refboard") >= 0; });
  EXPECT_TRUE(shown);
  EXPECT_EQ(HostName(), u"pc1");
  EXPECT_NE(Line(uint32_t(Find("Host Name"))).find("pc1"), std::string::npos);
  // An empty text is shorter than the minimum of 1: the box, and "pc1" stays.
  bool boxed = false;
  RunWithKeys([&] { Key(0, u'\r'); }, {kBackspace, kBackspace, kBackspace, kEnter, kEnter},
              [&](size_t i) { boxed |= i == 4 && Find("Invalid Input Range") >= 0; });
  EXPECT_TRUE(boxed);
  EXPECT_EQ(last, EFI_ABORTED);
  EXPECT_EQ(HostName(), u"pc1");
  // Esc leaves the text as it was.
  RunWithKeys([&] { Key(0, u'\r'); }, {Char(u'x'), kEsc});
  EXPECT_EQ(HostName(), u"pc1");
}

TEST_F(ScreenTest, APasswordIsSetConfirmedCheckedAndCleared) {
  Open(10016);
  FocusOn("Administrator Password");
  const engine::SetupControlRecord* admin = Focused();
  EXPECT_FALSE(textui::PasswordStored(*admin));
  // No current password is asked the first time; a lower-case entry and its upper-case form agree.
  KeyWith(kEnter, {Char(u'a'), Char(u'b'), Char(u'c'), kEnter, Char(u'A'), Char(u'B'), Char(u'C'), kEnter});
  EXPECT_EQ(last, EFI_SUCCESS);
  ASSERT_TRUE(textui::PasswordStored(*admin));
  EXPECT_TRUE(textui::PasswordMatches(*admin, u"abc"));
  EXPECT_FALSE(textui::PasswordMatches(*admin, u"abd"));
  // Stored as the hash of the upper-cased text, never as the text.
  uint8_t stored[40] = {};
  ASSERT_EQ(engine::GetCachedVariableBytes(kPasswords, engine::forms::GetQuestionOffset(admin),
                                           sizeof(stored), stored, false),
            EFI_SUCCESS);
  EXPECT_TRUE(engine::SealedPasswordMatches(stored, u"ABC", 20));
  EXPECT_NE(stored[0], 'A');

  // A wrong current password ends the change with "Invalid Password"; the password stays.
  bool boxed = false;
  RunWithKeys([&] { Key(0, u'\r'); }, {Char(u'x'), Char(u'y'), Char(u'z'), kEnter, kEnter},
              [&](size_t i) { boxed |= i == 4 && Find("Invalid Password") >= 0; });
  EXPECT_TRUE(boxed);
  EXPECT_TRUE(textui::PasswordMatches(*admin, u"abc"));
  // A new password shorter than the minimum of 3 is refused.
  KeyWith(kEnter, {Char(u'a'), Char(u'b'), Char(u'c'), kEnter, Char(u'q'), kEnter, kEnter});
  EXPECT_EQ(last, EFI_ABORTED);
  EXPECT_TRUE(textui::PasswordMatches(*admin, u"abc"));
  // An empty new password, and Yes to the warning, clears it without a confirmation.
  bool warned = false;
  RunWithKeys([&] { Key(0, u'\r'); }, {Char(u'a'), Char(u'b'), Char(u'c'), kEnter, kEnter, kEnter},
              [&](size_t i) { warned |= i == 5 && Find("Clear Old Password") >= 0; });
  EXPECT_TRUE(warned);
  EXPECT_FALSE(textui::PasswordStored(*admin));
}

TEST_F(ScreenTest, AnOrderedListShowsTheStoredOrderAndStoresTheOneItsListLeaves) {
  SeedSetup({{kBootPriority, 3},
             {kBootPriority + 1, 1},
             {kBootPriority + 2, 2},
             {kBootPriority + 3, 4},
             {kBootPriority + 4, 5}});
  Open(10015);
  int first = Find("Boot Device Priority");
  ASSERT_GE(first, 3);
  const char* order[] = {"[USB Device]", "[Hard Disk]", "[CD/DVD]", "[Network]", "[UEFI Shell]"};
  for (int i = 0; i < 5; i++) EXPECT_NE(Line(uint32_t(first + i)).find(order[i]), std::string::npos) << i;
  // The rows below belong to the list: the next question starts after them.
  EXPECT_EQ(Find("Fast Boot"), first + 5);
  FocusOn("Boot Device Priority");
  // '+' on the first row moves nothing; Down and '+' move Hard Disk to the top; Enter closes the list.
  Key(0, u'\r'), Key(0, u'+'), Key(0x02), Key(0, u'+'), Key(0, u'\r');
  uint8_t stored[5] = {};
  ASSERT_EQ(engine::GetCachedVariableBytes(kSetup, kBootPriority, 5, stored, false), EFI_SUCCESS);
  EXPECT_EQ(std::vector<uint8_t>(stored, stored + 5), (std::vector<uint8_t>{1, 3, 2, 4, 5}));
  EXPECT_NE(Line(uint32_t(first)).find("[Hard Disk]"), std::string::npos);
}

// Clicks focus and open the list; the pointer drags the highlighted option of the open list: held on it,
// then moved below (or above) its row, the option follows one row per action; a hold elsewhere, or after
// letting go, moves nothing.
TEST_F(ScreenTest, AnOrderedListsOptionIsDraggedToItsNewPlace) {
  SeedSetup({{kBootPriority, 3},
             {kBootPriority + 1, 1},
             {kBootPriority + 2, 2},
             {kBootPriority + 3, 4},
             {kBootPriority + 4, 5}});
  Open(10015);
  // A click on the list's row takes the focus there; a second one opens it.
  const uint32_t list_row = uint32_t(Find("Boot Device Priority"));
  constexpr uint32_t kClick = 4;
  const int32_t before = Pane()->focused;
  EXPECT_EQ(textui::ScreenAppPointer(app, {list_row, 30, kClick}), EFI_SUCCESS);
  ASSERT_NE(Pane()->focused, before);
  auto* list = reinterpret_cast<textui::OrderedListControl*>(Pane()->controls[Pane()->focused]);
  EXPECT_FALSE(list->popup);
  EXPECT_EQ(textui::ScreenAppPointer(app, {list_row, 30, kClick}), EFI_SUCCESS);
  ASSERT_EQ(textui::DrawScreenApp(app), EFI_SUCCESS);
  ASSERT_TRUE(list->popup);
  const textui::UiControl& box = list->popup->popup.control;
  const uint32_t first = box.row + 1u, column = box.column + 2u;
  constexpr uint32_t kHeld = 6, kMoved = 0, kRightButton = 1;
  struct {
    uint32_t row, kind;
    uint16_t selected;  // the highlighted option afterwards
  } steps[] = {
      {first + 1, kHeld, 0},  // held beside the highlighted option: nothing to drag
      {first + 3, kHeld, 0},
      {first, kHeld, 0},      // held on it: the drag starts
      {first + 2, kHeld, 1},  // below: one row down per action
      {first + 2, kHeld, 2},
      {first + 2, kHeld, 2},   // on its row: it stays
      {first, kHeld, 1},       // above: up again
      {first + 1, kMoved, 1},  // let go
      {first + 4, kHeld, 1},
      {first + 1, kHeld, 1},  // held on it again, then the right button over the list lets go
      {first + 1, kRightButton, 1},
      {first + 4, kHeld, 1},
  };
  for (const auto& step : steps) {
    efi::Ignore(textui::ScreenAppPointer(app, {step.row, column, step.kind}));
    ASSERT_TRUE(list->popup);
    EXPECT_EQ(list->popup->selected, step.selected) << "row " << step.row - first << " kind " << step.kind;
  }
  // Outside the list the pointer drags nothing.
  efi::Ignore(textui::ScreenAppPointer(app, {first, column, kHeld}));
  efi::Ignore(textui::ScreenAppPointer(app, {first + 3, box.column + box.width + 1u, kHeld}));
  EXPECT_EQ(list->popup->selected, 1);
  Key(0, u'\r');
  uint8_t stored[5] = {};
  ASSERT_EQ(engine::GetCachedVariableBytes(kSetup, kBootPriority, 5, stored, false), EFI_SUCCESS);
  EXPECT_EQ(std::vector<uint8_t>(stored, stored + 5), (std::vector<uint8_t>{1, 3, 2, 4, 5}));
}

TEST_F(ScreenTest, AtEightyColumnsTabsComeInGroupsAndALongPageScrolls) {
  engine::TextScreen().columns = engine::kFallbackTextColumns;
  engine::TextScreen().rows = engine::kFallbackTextRows;
  Open(10004);
  // The help panes sit right of a 51-cell page; the key help below the item help.
  EXPECT_EQ(Find("F10: Save & Reset"), 13);
  EXPECT_EQ(Line(13).find("F10"), 54u);
  // The tabs that fit, and a triangle at the right edge: more follow.
  std::string bar = Line(1);
  EXPECT_NE(bar.find("Main"), std::string::npos);
  EXPECT_EQ(bar.find("Save & Exit"), std::string::npos);
  EXPECT_EQ(bar.substr(bar.size() - 3), "\xE2\x96\xBA");
  // Left from the first tab wraps to the last, the exit commands, shown in a group of their own.
  Key(0x04), Key(0x04);
  EXPECT_EQ(app->current_page, textui::kCommandsPage);
  bar = Line(1);
  EXPECT_EQ(bar.rfind("\xE2\x97\x84", 0), 0u);
  EXPECT_NE(bar.find("Save & Exit"), std::string::npos);
  EXPECT_EQ(bar.find("\xE2\x96\xBA"), std::string::npos);  // the last group: no more to the right
  EXPECT_GE(Find("Save & reset"), 3);

  // A page that fits its 20 rows has no scroll bar; End and Home go to its last and first question.
  Open(10009);
  const engine::TextScreenState& t = engine::TextScreen();
  for (uint16_t row = 3; row < 23; row++) EXPECT_EQ(t.active->cells[row * t.columns + 52], u' ') << row;
  Key(kEnd.scan);
  int32_t last_question = Pane()->focused;
  Key(kHome.scan);
  EXPECT_LT(Pane()->focused, last_question);
  Key(0x01);  // Up from the first wraps to the last
  EXPECT_EQ(Pane()->focused, last_question);
  // A sub-page shows only its tab, and Left and Right stay on it.
  Open(10010);
  FocusOn("\xE2\x96\xBA USB Configuration");
  Key(0, u'\r');
  ASSERT_EQ(app->current_page, PageOf(10103));
  EXPECT_NE(Line(1).find("Advanced"), std::string::npos);
  EXPECT_EQ(Line(1).find("Main"), std::string::npos);
  Key(0x03);
  EXPECT_EQ(app->current_page, PageOf(10103));
}

// At every width the groups split the tabs: whichever tab is current, its group shows the same tabs, and no
// tab shows in two groups (the first tab of the next group often fits the cells a group leaves).
TEST_F(ScreenTest, TabGroupsNeverShareATab) {
  textui::PageTabBarControl* bar = nullptr;
  ASSERT_EQ(textui::CreateObject(textui::PageTabBarTable(), &bar), EFI_SUCCESS);
  textui::UiObject* o = textui::Obj(bar);
  textui::TabBarRecord record{PageOf(10004)};
  ASSERT_EQ(o->table->Initialize(o, &record), EFI_SUCCESS);
  ASSERT_EQ(o->table->MoveTo(o, 0, 1), EFI_SUCCESS);
  std::vector<std::string> titles;
  for (uint16_t t = 0; t < bar->tab_count; t++) {
    uint16_t page = bar->tabs[t];
    efi::Char16* title =
        page == textui::kCommandsPage
            ? engine::GetHiiString(engine::kOwnPackage, textui::kCommandsTitleString)
            : engine::GetHiiString(
                  reinterpret_cast<efi::HiiHandle>(uintptr_t(engine::forms::Page(page)->record.hii_handle)),
                  engine::forms::Page(page)->record.title_string);
    ASSERT_NE(title, nullptr);
    std::string text = " ";
    for (efi::Char16* c = title; *c; c++) text.push_back(char(*c));
    titles.push_back(text + " ");
    engine::FreePool(title);
  }
  ASSERT_GE(titles.size(), 4u);
  std::vector<size_t> by_length(titles.size());
  for (size_t k = 0; k < titles.size(); k++) by_length[k] = k;
  std::sort(by_length.begin(), by_length.end(),
            [&](size_t a, size_t b) { return titles[a].size() > titles[b].size(); });
  for (uint16_t width = 30; width < 100; width++) {
    ASSERT_EQ(o->table->Resize(o, width, 1), EFI_SUCCESS);
    std::vector<std::vector<bool>> shown(bar->tab_count);
    for (int16_t t = 0; t < int16_t(bar->tab_count); t++) {
      bar->current = t;
      ASSERT_EQ(o->table->Draw(o), EFI_SUCCESS);
      std::string line = Line(1) + " ";  // the row comes without its trailing blanks
      // Longer titles first, each taken out of the row, so that "Exit" is not read in "Save & Exit".
      shown[t].assign(titles.size(), false);
      for (size_t k : by_length) {
        size_t at = line.find(titles[k]);
        if (at == std::string::npos) continue;
        shown[t][k] = true;
        line.replace(at + 1, titles[k].size() - 2, titles[k].size() - 2, '#');
      }
      EXPECT_TRUE(shown[t][t]) << width << " [" << titles[t] << "] in [" << line << "]";
    }
    for (size_t a = 0; a < shown.size(); a++)
      for (size_t b = 0; b < shown.size(); b++) {
        if (shown[a] == shown[b]) continue;
        for (size_t t = 0; t < titles.size(); t++)
          EXPECT_FALSE(shown[a][t] && shown[b][t]) << "width " << width << ": " << titles[t] << " twice";
      }
  }
  textui::DestroyObject(&bar);
}

TEST_F(ScreenTest, APageLongerThanThePaneScrollsWithTheFocusAndShowsWhereItIs) {
  // Thirty questions of a driver's own form set: more than the 20 rows of the page at 80 x 24.
  using namespace ifr_build;
  constexpr int kQuestions = 30;
  Bytes body;
  for (int q = 1; q <= kQuestions; q++) Append(body, CheckBox(uint16_t(q), kStore, uint16_t(q - 1)));
  Bytes forms = Package({FormSet(engine::forms::kPlatformSetupClassGuid),
                         VarStore(kStore, kQuestions, "Long"), Form(1, body), End()});
  AddForms(hii_test::List({forms}));
  engine::TextScreen().columns = engine::kFallbackTextColumns;
  engine::TextScreen().rows = engine::kFallbackTextRows;
  OpenAt(1);
  ASSERT_EQ(Pane()->control_count, uint32_t(kQuestions));
  const engine::TextScreenState& t = engine::TextScreen();
  auto cell = [&](uint16_t column, uint16_t row) { return t.active->cells[row * t.columns + column]; };
  // Arrows at the ends of the column right of the page, the thumb at the top while the window is there.
  EXPECT_EQ(cell(52, 3), 0x25B2);
  EXPECT_EQ(cell(52, 21), 0x25BC);
  EXPECT_EQ(cell(52, 4), 0x2588);
  EXPECT_EQ(cell(52, 20), 0x2591);
  // Down past the last row scrolls one row; End shows the last question at the bottom, thumb there too.
  for (int i = 0; i < 20; i++) Key(0x02);
  EXPECT_EQ(Pane()->focused, 20);
  EXPECT_EQ(Pane()->first_visible, 1u);
  EXPECT_EQ(reinterpret_cast<const textui::UiControl*>(Pane()->controls[20])->row, 22);
  Key(kEnd.scan);
  EXPECT_EQ(Pane()->focused, kQuestions - 1);
  EXPECT_EQ(Pane()->first_visible, uint32_t(kQuestions - 20));
  EXPECT_EQ(cell(52, 4), 0x2591);
  EXPECT_EQ(cell(52, 20), 0x2588);
  // PgUp moves a window up; Home back to the top.
  Key(0x09);
  EXPECT_EQ(Pane()->focused, kQuestions - 1 - 20);
  Key(kHome.scan);
  EXPECT_EQ(Pane()->first_visible, 0u);
}

// A driver that refuses every change of its questions.
int driver_calls = 0;
efi::Status RefuseChanges(const efi::HiiConfigAccess*, uint64_t action, efi::QuestionId, uint8_t,
                          efi::IfrTypeValue*, uint64_t* request) {
  driver_calls++;
  *request = 0;
  return action == efi::browser_action::kChanging ? EFI_ACCESS_DENIED : EFI_SUCCESS;
}
efi::Status NoConfig(const efi::HiiConfigAccess*, const efi::Char16*, efi::Char16**, efi::Char16**) {
  return EFI_UNSUPPORTED;
}
efi::Status NoRoute(const efi::HiiConfigAccess*, const efi::Char16*, efi::Char16**) {
  return EFI_UNSUPPORTED;
}
efi::HiiConfigAccess refusing_driver{efi::kPublished<&NoConfig>, efi::kPublished<&NoRoute>,
                                     efi::kPublished<&RefuseChanges>};

TEST_F(ScreenTest, AChangeGoesToTheDriverFirstAndOneItRefusesIsNotKept) {
  using namespace ifr_build;
  constexpr uint8_t kCallbackFlag = 0x04;
  Bytes body = Cat({Op_(Op::CheckBox, Cat({Header(1, kStore, 0, kCallbackFlag), {0}})),
                    Op_(Op::CheckBox, Cat({Header(2, kStore, 1), {0}}))});
  Bytes forms = Package({FormSet(engine::forms::kPlatformSetupClassGuid), EfiStore(kStore, 2, u"Guarded"),
                         Form(1, body), End()});
  m.SetVariable(u"Guarded", kStoreGuid, std::vector<uint8_t>{0, 0});
  efi::Handle owner = m.Install(nullptr, efi::kHiiConfigAccessProtocolGuid, &refusing_driver);
  AddForms(hii_test::List({forms}), owner);
  OpenAt(1);
  auto store = AddedQuestion(1)->variable_id;
  auto byte_at = [&](uint16_t offset) {
    uint8_t b = 0xEE;
    EXPECT_EQ(engine::GetCachedVariableBytes(store, offset, 1, &b, false), EFI_SUCCESS);
    return b;
  };
  // The driver hears of the first question's change and says no: the value and the screen stay.
  ASSERT_EQ(Pane()->focused, 0);
  Key(0, u'+');
  EXPECT_GT(driver_calls, 0);
  EXPECT_EQ(byte_at(0), 0);
  EXPECT_EQ(reinterpret_cast<textui::PopupSelectControl*>(Pane()->controls[0])->selected, 0);
  // The second has no callback: its change is kept without asking.
  int calls = driver_calls;
  Key(0x02), Key(0, u'+');
  EXPECT_EQ(byte_at(1), 1);
  EXPECT_EQ(driver_calls, calls);
}

// A value that the form warns about is kept, and its warning box counts its seconds down beside Ok and
// closes by itself when they are up (DRAM voltage: 10 s), with no key pressed.
TEST_F(ScreenTest, AWarnedValueIsKeptAndItsWarningClosesByItselfAfterItsTimeOut) {
  constexpr uint16_t kDramVoltage = 14;
  constexpr uint64_t kSecond = 1'000'000;
  Open(10009);
  FocusOn("DRAM Voltage");
  for (char16_t c : std::u16string_view(u"1450")) Key(0, c);
  uint64_t start = m.now_us();
  bool shown = false, counting = false;
  m.Schedule(3 * kSecond + kSecond / 2, [&] {
    shown = Find("DRAM voltages above 1.40 V") >= 0;
    counting = Find("Ok (7)") >= 0;
  });
  RunWithKeys([&] { Key(0, u'\r'); }, {});
  uint64_t took = m.now_us() - start;
  EXPECT_TRUE(shown);
  EXPECT_TRUE(counting);
  EXPECT_GE(took, 10 * kSecond);
  EXPECT_LT(took, 11 * kSecond);
  EXPECT_LT(Find("DRAM voltages above"), 0);
  uint16_t stored = 0;
  EXPECT_EQ(engine::GetCachedVariableBytes(kOcSetup, kDramVoltage, 2, &stored, false), EFI_SUCCESS);
  EXPECT_EQ(stored, 1450u);
}

TEST_F(ScreenTest, APromptLongerThanItsCellsWrapsOverTheRowsItNeeds) {
  constexpr uint16_t kMonitorForm = 10013;
  Open(kMonitorForm);
  // "Motherboard Temperature (°C)" does not fit the cells left of the values: its second word goes to a
  // second row, and the next question starts below it.
  int first = Find("Motherboard");
  ASSERT_GE(first, 0);
  EXPECT_EQ(Line(uint32_t(first)).find("Temperature"), std::string::npos);
  EXPECT_EQ(Line(uint32_t(first + 1)).find("Temperature (°C)"), 3u);
  EXPECT_EQ(Find("CPU Fan Speed (RPM)"), first + 2);
  // The value stays on the first row.
  EXPECT_EQ(Line(uint32_t(first)).substr(3 + textui::kValueColumnOffset), "0");
}

// A lock key arrives as a record without a key: a number being typed stays as it is.
TEST_F(ScreenTest, AKeyRecordWithoutAKeyLeavesATypedNumberAlone) {
  uint16_t stored = 5;
  ASSERT_EQ(m.table()->runtime_services->SetVariable(const_cast<efi::Char16*>(u"Timeout"),
                                                     &efi::kGlobalVariableGuid, 7, sizeof(stored), &stored),
            EFI_SUCCESS);
  ASSERT_EQ(engine::LoadPreviousValues(false), EFI_SUCCESS);
  auto timeout = [] {
    uint16_t v = 0;
    EXPECT_EQ(engine::GetCachedVariableBytes(kTimeout, 0, 2, &v, false), EFI_SUCCESS);
    return v;
  };
  Open(10015);
  FocusOn("Setup Key Wait");
  int row = Find("Setup Key Wait");
  Key(0, u'7');
  Key(0, 0);
  EXPECT_EQ(timeout(), 5);
  EXPECT_NE(Line(uint32_t(row)).find(" 7"), std::string::npos);
  Key(0, u'\r');
  EXPECT_EQ(timeout(), 7);
}

TEST_F(ScreenTest, ALinkThatNamesAQuestionFocusesItOnThePageItOpens) {
  // Form 1 links to the third question of form 2.
  using namespace ifr_build;
  constexpr uint16_t kLinkForm = 1, kTargetForm = 2, kNamed = 3;
  Bytes link = Op_(Op::Ref, Cat({Header(10, 0, 0), U16(kTargetForm), U16(kNamed)}));
  Bytes target = Cat({CheckBox(1, kStore, 0), CheckBox(2, kStore, 1), CheckBox(kNamed, kStore, 2)});
  Bytes forms = Package({FormSet(engine::forms::kPlatformSetupClassGuid), VarStore(kStore, 3, "Linked"),
                         Form(kLinkForm, link), Form(kTargetForm, target), End()});
  AddForms(hii_test::List({forms}));
  OpenAt(10);
  Key(0, u'\r');
  ASSERT_GE(Pane()->focused, 0);
  EXPECT_EQ(engine::forms::Page(app->current_page)->record.form_id, kTargetForm);
  EXPECT_EQ(Focused()->question_id, kNamed);
}

TEST_F(ScreenTest, PlusAndMinusOnABootOrderPositionReportTheNeighboursNumber) {
  // A driver's question on the second position of BootOrder 0003, 0001, 0002.
  using namespace ifr_build;
  m.SetVariable(u"BootOrder", efi::kGlobalVariableGuid, std::vector<uint8_t>{3, 0, 1, 0, 2, 0});
  Bytes store = U16(kStore);
  PutGuid(store, efi::kGlobalVariableGuid);
  hii_test::Put32(store, 7);
  Append(store, U16(6));
  for (char16_t c : std::u16string_view(u"BootOrder")) store.push_back(uint8_t(c));
  store.push_back(0);
  constexpr uint8_t kTwoBytes = 1;
  auto option = [](uint16_t value) {
    return Op_(Op::OneOfOption, Cat({U16(5), {0, kTwoBytes}, U16(value)}));
  };
  Bytes one_of =
      Cat({Op_(Op::OneOf, Cat({Header(1, kStore, 2), {kTwoBytes}, U16(0), U16(0xFFFF), U16(0)}), true),
           option(1), option(2), option(3), End()});
  Bytes forms = Package(
      {FormSet(engine::forms::kPlatformSetupClassGuid), Op_(Op::VarStoreEfi, store), Form(1, one_of), End()});
  AddForms(hii_test::List({forms}));
  const engine::SetupControlRecord* position = AddedQuestion(1);
  ASSERT_NE(position, nullptr);
  ASSERT_EQ(position->variable_id, engine::variable_id::kBootOrder);
  textui::PopupSelectControl* control = nullptr;
  ASSERT_EQ(textui::CreateObject(textui::PopupSelectControlTable(), &control), EFI_SUCCESS);
  textui::UiObject* o = textui::Obj(control);
  static uint16_t reported = 0;
  auto capture = [](void*, textui::UiObject*, void* cookie) {
    reported = *reinterpret_cast<const uint16_t*>(static_cast<textui::ValueChangeCookie*>(cookie)->text);
  };
  ASSERT_EQ(o->table->SetNotify(o, nullptr, capture, nullptr), EFI_SUCCESS);
  ASSERT_EQ(o->table->Initialize(o, position), EFI_SUCCESS);
  ASSERT_EQ(o->table->SetFocus(o, 1), EFI_SUCCESS);
  textui::InputSource source{};
  source.action.kind = textui::ActionKind::Key;
  source.action.key.key = {0, u'+'};
  EXPECT_EQ(o->table->OnAction(o, &source), EFI_SUCCESS);
  EXPECT_EQ(reported, 3);  // the previous entry
  source.action.key.key = {0, u'-'};
  EXPECT_EQ(o->table->OnAction(o, &source), EFI_SUCCESS);
  EXPECT_EQ(reported, 2);  // the next one
  textui::DestroyObject(&control);
}

TEST_F(ScreenTest, AnInconsistentPageHoldsTheFocusAndANoSubmitConditionStopsTheSave) {
  Open(10104);
  FocusOn("VLAN");
  Key(0, u'+');  // VLAN on, its id still 0: the page holds the user until it gets one
  ASSERT_GE(Find("VLAN ID"), 0);
  int32_t at = Pane()->focused;
  Key(0x02);
  EXPECT_EQ(Pane()->focused, at);
  Key(0, u'\t');  // a key that moves nothing is not held
  uint16_t id = 7;
  ASSERT_EQ(engine::SetCachedVariableBytes(kSetup, kVlanId, 2, &id), EFI_SUCCESS);
  Key(0x02);
  EXPECT_NE(Pane()->focused, at);

  // Minimum ratio above the maximum: F10 and Yes stop at the no-submit check, whose box says why.
  static int boxes = 0;
  boxes = 0;
  engine::forms::FormsDialogs dialogs;
  dialogs.message_box = [](efi::StringId, efi::HiiHandle, efi::StringId) { boxes++; };
  engine::forms::BindFormsDialogs(dialogs);
  engine::SaveServices save;
  save.no_submit_holds = &engine::forms::CheckNoSubmitIf;
  engine::BindSaveServices(save);
  uint8_t ratios[2] = {40, 20};
  ASSERT_EQ(engine::SetCachedVariableBytes(kOcSetup, 4, 2, ratios), EFI_SUCCESS);
  KeyWith(kF10, {kEnter});
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(app->outcome, textui::ScreenOutcome::Running);
  // No to the question saves nothing and checks nothing.
  KeyWith(kF10, {kRight, kEnter});
  EXPECT_EQ(boxes, 1);
  engine::forms::BindFormsDialogs({});
  engine::BindSaveServices({});
}

TEST_F(ScreenTest, ExitCommandsAskFirstAndExitWithoutSavingPutsTheValuesBack) {
  // The time-out in storage, which Exit Without Saving reads again.
  uint16_t stored = 5;
  ASSERT_EQ(m.table()->runtime_services->SetVariable(const_cast<efi::Char16*>(u"Timeout"),
                                                     &efi::kGlobalVariableGuid, 7, sizeof(stored), &stored),
            EFI_SUCCESS);
  ASSERT_EQ(engine::LoadPreviousValues(false), EFI_SUCCESS);
  auto timeout = [] {
    uint16_t v = 0;
    EXPECT_EQ(engine::GetCachedVariableBytes(kTimeout, 0, 2, &v, false), EFI_SUCCESS);
    return v;
  };
  Open(10015);
  FocusOn("Setup Key Wait");
  // A hot key while digits are typed stores them first: F10 and No leave the typed value in the cache.
  Key(0, u'9');
  KeyWith(kF10, {kRight, kEnter});
  ASSERT_EQ(timeout(), 9);
  EXPECT_EQ(app->outcome, textui::ScreenOutcome::Running);
  // The commands' tab: No to the question keeps the screen; Yes leaves it with the value put back.
  ASSERT_EQ(OpenApp(textui::kCommandsPage), EFI_SUCCESS);
  ASSERT_EQ(textui::DrawScreenApp(app), EFI_SUCCESS);
  EXPECT_GE(Find("Exit Without Saving"), 3);
  Key(0x02), Key(0x02), Key(0x02);  // Exit Without Saving
  KeyWith(kEnter, {kRight, kEnter});
  EXPECT_EQ(app->outcome, textui::ScreenOutcome::Running);
  EXPECT_EQ(timeout(), 9);
  KeyWith(kEnter, {kEnter});
  EXPECT_EQ(app->outcome, textui::ScreenOutcome::Leave);
  EXPECT_EQ(timeout(), 5);
  // A click on the command asks the setup core's question, as the driver binds it: No keeps the screen, Yes
  // leaves it with the value put back.
  engine::SaveServices save;
  save.confirm = &textui::ConfirmExitRow;
  engine::BindSaveServices(save);
  const uint16_t nine = 9;
  ASSERT_EQ(engine::SetCachedVariableBytes(kTimeout, 0, 2, &nine), EFI_SUCCESS);
  ASSERT_EQ(OpenApp(textui::kCommandsPage), EFI_SUCCESS);
  ASSERT_EQ(textui::DrawScreenApp(app), EFI_SUCCESS);
  const uint32_t exit_row = uint32_t(Find("Exit Without Saving"));
  constexpr uint32_t kClick = 4;
  RunWithKeys([&] { efi::Ignore(textui::ScreenAppPointer(app, {exit_row, 5, kClick})); }, {kRight, kEnter});
  EXPECT_EQ(app->outcome, textui::ScreenOutcome::Running);
  EXPECT_EQ(timeout(), 9);
  RunWithKeys([&] { efi::Ignore(textui::ScreenAppPointer(app, {exit_row, 5, kClick})); }, {kEnter});
  EXPECT_EQ(app->outcome, textui::ScreenOutcome::Leave);
  EXPECT_EQ(timeout(), 5);
  engine::BindSaveServices({});
}

TEST_F(ScreenTest, ALanguageChosenOnThePageRedrawsTheScreenInIt) {
  const char codes[] = "en-US;fr-FR";
  ASSERT_EQ(m.table()->runtime_services->SetVariable(const_cast<efi::Char16*>(u"PlatformLangCodes"),
                                                     &efi::kGlobalVariableGuid, 6, sizeof(codes),
                                                     const_cast<char*>(codes)),
            EFI_SUCCESS);
  engine::BuildLanguageList();
  Open(10004);
  EXPECT_NE(Line(0).find("Main"), std::string::npos);
  FocusOn("System Language");
  Key(0, u'+');  // English -> Français
  EXPECT_NE(Line(0).find("Principal"), std::string::npos);
  Key(0, u'-');
  EXPECT_NE(Line(0).find("Main"), std::string::npos);
}

// The console shows what the screen drew, row for row, through the tab changes: nothing scrolls it (the
// bottom-right cell is never written, the console would move every row up) and no cell keeps a character
// of an earlier page.
TEST_F(ScreenTest, TheConsoleShowsWhatTheScreenDrewOnEveryTab) {
  Open(10004);
  const uint32_t rows = engine::TextScreen().rows;
  for (int tab = 0; tab < 5; tab++) {
    for (uint32_t r = 0; r < rows; r++) {
      std::string drawn = Line(r);
      if (r + 1 == rows && drawn.size() >= engine::TextScreen().columns) drawn.pop_back();
      while (!drawn.empty() && drawn.back() == ' ') drawn.pop_back();
      EXPECT_EQ(m.ScreenText(r), drawn) << "tab " << tab << ", row " << r;
    }
    Key(0x03);  // Right: the next tab
  }
}

// A console without glyphs for a text (its TestString refuses it) shows the text's English instead of
// blanks; one that draws it shows the text as it is.
TEST_F(ScreenTest, TextsTheConsoleCannotDrawComeInEnglish) {
  engine::SetCurrentLanguage("ja-JP");
  engine::SetConsoleTextFallback(true);
  Open(10004);
  EXPECT_NE(Line(0).find("\u30E1 \u30A4 \u30F3"), std::string::npos) << Line(0);  // メイン, two cells each
  textui::CloseScreenApp(&app);
  m.LimitConsoleGlyphs(u'\u3000');
  Open(10004);
  EXPECT_NE(Line(0).find("Main"), std::string::npos) << Line(0);
  EXPECT_EQ(Find("\u30E1"), -1);
  engine::SetConsoleTextFallback(false);
}

TEST_F(ScreenTest, AFormSetThatGoesAwayTakesItsPagesOffTheScreen) {
  Open(10015);
  Key(0, 0);
  efi::HiiDatabase* db = engine::Hii().database;
  ASSERT_EQ(db->RemovePackageList(db, board_forms), EFI_SUCCESS);
  board_forms = nullptr;
  ASSERT_TRUE(engine::forms::HiiChangesQueued());
  textui::ApplyQueuedFormChanges(app);
  EXPECT_FALSE(engine::forms::HiiChangesQueued());
  EXPECT_NE(app->current_page, PageOf(10015));
  ASSERT_EQ(textui::DrawScreenApp(app), EFI_SUCCESS);
  EXPECT_LT(Find("Num Lock at Boot"), 0);
}

TEST_F(QuestionControlTest, TheBoardsTimeKeysTypeTwoDigitsAndWrap) {
  efi::Time now{2024, 1, 31, 23, 10, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(m.table()->runtime_services->SetTime(&now), EFI_SUCCESS);
  textui::InstallBoardTextOverrides();
  const engine::SetupControlRecord* record = Question(u"System Time");
  ASSERT_NE(record, nullptr);
  textui::DateTimeControl* time = nullptr;
  ASSERT_EQ(textui::CreateObject(textui::TimeControlTable(), &time), EFI_SUCCESS);
  textui::UiObject* o = textui::Obj(time);
  ASSERT_EQ(o->table->Initialize(o, record), EFI_SUCCESS);
  ASSERT_EQ(o->table->SetFocus(o, 1), EFI_SUCCESS);
  auto press = [&](char16_t c, uint16_t scan = 0) {
    textui::InputSource source{};
    source.action.kind = textui::ActionKind::Key;
    source.action.key.key = {scan, c};
    return o->table->OnAction(o, &source);
  };
  auto clock = [&] {
    efi::Time t{};
    EXPECT_EQ(m.table()->runtime_services->GetTime(&t, nullptr), EFI_SUCCESS);
    return t;
  };
  efi::Ignore(press(u'1')), efi::Ignore(press(u'7'));
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(time->digits)), u"17");
  EXPECT_EQ(press(0, 0x17), EFI_SUCCESS);  // Esc drops the digits
  EXPECT_EQ(press(0, 0x17), EFI_UNSUPPORTED);
  EXPECT_EQ(clock().hour, 23);
  efi::Ignore(press(u'+'));  // 23 wraps to 0
  EXPECT_EQ(clock().hour, 0);
  EXPECT_EQ(press(u'\t'), EFI_SUCCESS);  // the minute: '-' from 10
  efi::Ignore(press(u'-'));
  EXPECT_EQ(clock().minute, 9);
  textui::DestroyObject(&time);

  // The date types four digits into the year and draws nothing of its own.
  record = Question(u"System Date");
  ASSERT_NE(record, nullptr);
  textui::DateTimeControl* date = nullptr;
  ASSERT_EQ(textui::CreateObject(textui::DateControlTable(), &date), EFI_SUCCESS);
  o = textui::Obj(date);
  ASSERT_EQ(o->table->Initialize(o, record), EFI_SUCCESS);
  ASSERT_EQ(o->table->SetFocus(o, 1), EFI_SUCCESS);
  EXPECT_EQ(o->table->Draw(o), EFI_UNSUPPORTED);
  efi::Ignore(press(u'\t')), efi::Ignore(press(u'\t'));
  for (char16_t c : std::u16string(u"2025")) efi::Ignore(press(c));
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(date->digits)), u"2025");
  textui::DestroyObject(&date);
  textui::RestoreTextControlMethods();
  EXPECT_NE(textui::DateControlTable().Draw, nullptr);
  EXPECT_EQ(textui::DateControlTable().OnAction, textui::OwnDateControlTable().OnAction);
}

}  // namespace
}  // namespace textui_test
