#include "textui/post_dialogs.h"

#include <cstring>

#include "engine/hii/strings.h"
#include "tests/textui/fixture.h"
#include "textui/message_dialog.h"

namespace textui_test {
namespace {

using namespace textui;

std::vector<ListItem> Items(uint16_t count) {
  std::vector<ListItem> items(count);
  for (uint16_t i = 0; i < count; i++) items[i].string_id = uint16_t(kFirstItem + i);
  return items;
}

class PopupMenuTest : public DialogTest {
 protected:
  efi::Status Menu(std::vector<ListItem>& items, uint16_t* selected, std::vector<Key> keys,
                   std::function<void(size_t)> look = nullptr) {
    efi::Status status = EFI_NOT_STARTED;
    RunWithKeys(
        [&] {
          status = ShowPopupMenu(nullptr, kMenuTitle, 0, items.data(), uint16_t(items.size()), selected);
        },
        keys, look);
    return status;
  }
};

TEST_F(PopupMenuTest, MovesWithTheArrowsAndReportsTheChosenItem) {
  std::vector<ListItem> items = Items(3);
  uint16_t selected = 0;
  int highlighted_row = -1, title_row = -1;
  uint32_t attribute = 0;
  EXPECT_EQ(Menu(items, &selected, {kDown, kDown, kEnter},
                 [&](size_t key) {
                   if (key != 2) return;
                   title_row = FindRow("Boot Menu");
                   highlighted_row = FindRow("Item C0");
                   attribute = m.CellAttribute(uint32_t(FindColumn(highlighted_row, "Item C0")),
                                               uint32_t(highlighted_row));
                 }),
            EFI_SUCCESS);
  EXPECT_EQ(selected, 2);
  EXPECT_GE(highlighted_row, 0);
  EXPECT_EQ(attribute, 0x0Fu);
  EXPECT_GE(title_row, 0);
  EXPECT_LT(title_row, highlighted_row);
  EXPECT_EQ(FindRow("Item A0"), -1);  // the menu leaves nothing behind
  EXPECT_EQ(m.PoolInUse(), pool_at_start);
}

TEST_F(PopupMenuTest, ThirtyItemsScrollWrapAndCancel) {
  std::vector<ListItem> items = Items(30);
  uint16_t selected = 0;
  bool scroll_bar = false;
  EXPECT_EQ(Menu(items, &selected, {kUp, kEnter},
                 [&](size_t key) {
                   if (key == 1) scroll_bar = FindRow("\u25BC") != -1 && FindRow("Item D1") != -1;
                 }),
            EFI_SUCCESS);
  EXPECT_EQ(selected, 29);  // Up from the first wraps to the last
  EXPECT_TRUE(scroll_bar);
  selected = 5;
  EXPECT_EQ(Menu(items, &selected, {kEsc}), EFI_ABORTED);
  EXPECT_EQ(m.PoolInUse(), pool_at_start);
}

TEST_F(PopupMenuTest, SkipsSeparatorsAndDisabledItemsAndChecksTheStartIndex) {
  std::vector<ListItem> items = Items(5);
  items[1].string_id = 0;  // separator
  items[2].kind = ListItemKind::Disabled;
  uint16_t selected = 1;  // a separator: the first selectable item is taken instead
  EXPECT_EQ(Menu(items, &selected, {kDown, kEnter}), EFI_SUCCESS);
  EXPECT_EQ(selected, 3);
  selected = 4;
  EXPECT_EQ(Menu(items, &selected, {kDown, kEnter}), EFI_SUCCESS);  // wraps past the end to the first
  EXPECT_EQ(selected, 0);
  selected = 900;
  EXPECT_EQ(Menu(items, &selected, {kEnter}), EFI_SUCCESS);
  EXPECT_EQ(selected, 0);
  for (ListItem& item : items) item.kind = ListItemKind::Disabled;
  EXPECT_EQ(Menu(items, &selected, {}), EFI_UNSUPPORTED);
  EXPECT_EQ(ShowPopupMenu(nullptr, kMenuTitle, 0, nullptr, 3, &selected), EFI_INVALID_PARAMETER);
  EXPECT_EQ(m.PoolInUse(), pool_at_start);
}

TEST_F(PopupMenuTest, HotKeysChooseAnItemAndAnEndItemCancels) {
  std::vector<ListItem> items = Items(3);
  items[2].scan_code = 0x0C;  // F2
  uint16_t selected = 0;
  EXPECT_EQ(Menu(items, &selected, {{0x0C, 0}}), EFI_SUCCESS);
  EXPECT_EQ(selected, 2);
  items.push_back({});
  items.back().string_id = kFirstItem + 3;
  items.back().kind = ListItemKind::TrailingEnd;
  items.back().scan_code = 0x17;  // Esc
  EXPECT_EQ(Menu(items, &selected, {kEsc}), EFI_ABORTED);
}

// A title as wide as the screen allows, or wider, is cut to the room beside the frame: the cut never
// writes past the end of the title's own copy (89 and 90 characters on 100 columns did).
TEST_F(PopupMenuTest, TitlesAtTheScreensWidthAreCutInsideTheirText) {
  std::vector<ListItem> items = Items(2);
  for (size_t length : {88, 89, 90, 91, 95}) {
    std::string title;
    for (size_t i = 0; i < length; i++) title += char('a' + i % 26);
    std::u16string wide(title.begin(), title.end());
    efi::StringId id =
        engine::NewTokenAllLanguages(own_strings, reinterpret_cast<const efi::Char16*>(wide.c_str()));
    ASSERT_NE(id, engine::kNoString);
    uint16_t selected = 0;
    bool shown = false;
    efi::Status status = EFI_NOT_STARTED;
    RunWithKeys(
        [&] { status = ShowPopupMenu(own_strings, id, 0, items.data(), uint16_t(items.size()), &selected); },
        {kDown, kEnter},
        [&](size_t key) { shown = shown || (key == 0 && FindRow(title.substr(0, 86)) != -1); });
    EXPECT_EQ(status, EFI_SUCCESS) << length;
    EXPECT_EQ(selected, 1) << length;
    EXPECT_TRUE(shown) << length;
  }
}

class EntryFormTest : public DialogTest {
 protected:
  efi::Status Form(std::vector<EntryRecord>& entries, std::vector<Key> keys,
                   std::function<void(size_t)> look = nullptr, EntryFilterFunction filter = nullptr) {
    efi::Status status = EFI_NOT_STARTED;
    RunWithKeys(
        [&] {
          status = ShowListPopup(own_strings, kFormTitle, entries.data(), uint16_t(entries.size()), filter);
        },
        keys, look);
    return status;
  }
};

TEST_F(EntryFormTest, FillsBothFieldsMasksTheSecretAndRefusesOverlongInput) {
  char16_t name[5] = u"ab", pin[7] = u"";
  std::vector<EntryRecord> entries = {{kNameLabel, 4, kAnyCharacter, 0, {}, name},
                                      {kPinLabel, 6, kDigits, 1, {}, pin}};
  std::string pin_row;
  EXPECT_EQ(Form(entries,
                 {Char(u'c'), Char(u'd'), Char(u'e'), kEnter, Char(u'1'), Char(u'x'), Char(u'!'), Char(u'2'),
                  kEnter},
                 [&](size_t key) {
                   if (key == 8) pin_row = m.ScreenText(uint32_t(FindRow("PIN")));
                 }),
            EFI_SUCCESS);
  EXPECT_EQ(std::u16string(name), u"abcd");  // the fifth character was refused
  EXPECT_EQ(std::u16string(pin), u"12");     // letters and punctuation stay out of a digits field
  EXPECT_NE(pin_row.find("[**    ]"), std::string::npos) << pin_row;
  EXPECT_EQ(m.PoolInUse(), pool_at_start);
}

// Typing into a field redraws it where it stands in the form, not as a popup of its own in the middle
// of the screen; wide characters take two cells in it.
TEST_F(EntryFormTest, FieldsStayOnTheirRowsWhileTyped) {
  char16_t name[9] = u"", pin[7] = u"";
  std::vector<EntryRecord> entries = {{kNameLabel, 8, kAnyCharacter, 0, {}, name},
                                      {kPinLabel, 6, kDigits, 1, {}, pin}};
  struct Place {
    int name_row, pin_row, bracket;
  } places[4] = {};
  std::string name_row;
  EXPECT_EQ(Form(entries, {Char(u'\u786E'), Char(u'a'), kEnter, Char(u'7'), kEnter},
                 [&](size_t key) {
                   if (key >= 4) return;
                   places[key] = {FindRow("Name"), FindRow("PIN"), FindColumn(FindRow("PIN"), "[")};
                   if (key == 2) name_row = Row(uint32_t(FindRow("Name")));
                 }),
            EFI_SUCCESS);
  for (const Place& p : places) {
    EXPECT_EQ(p.name_row, places[0].name_row);
    EXPECT_EQ(p.pin_row, places[0].name_row + 1);
    EXPECT_EQ(p.bracket, places[0].bracket);
  }
  // The console draws the glyph over its two cells; this one shows it in one.
  EXPECT_NE(name_row.find("[确a     ]"), std::string::npos) << name_row;
  EXPECT_EQ(std::u16string(name), u"\u786Ea");
  EXPECT_EQ(std::u16string(pin), u"7");
  EXPECT_EQ(m.PoolInUse(), pool_at_start);
}

TEST_F(EntryFormTest, EscLeavesTheBuffersAndBadRecordsAreRefused) {
  char16_t name[5] = u"ab";
  std::vector<EntryRecord> entries = {{kNameLabel, 4, kAnyCharacter, 0, {}, name}};
  // The form shows the cursor in its field and leaves it as the caller had it, shown or hidden.
  for (bool shown : {true, false}) {
    efi::SimpleTextOutput* out = m.table()->con_out;
    ASSERT_EQ(out->EnableCursor(out, shown), EFI_SUCCESS);
    EXPECT_EQ(Form(entries, {Char(u'x'), kBackspace, kBackspace, kEsc}), EFI_ABORTED);
    EXPECT_EQ(out->mode->cursor_visible, shown);
  }
  EXPECT_EQ(std::u16string(name), u"ab");
  std::vector<EntryRecord> no_filter = {{kNameLabel, 4, kCallerFilter, 0, {}, name}};
  EXPECT_EQ(Form(no_filter, {}), EFI_INVALID_PARAMETER);
  std::vector<EntryRecord> no_buffer = {{kNameLabel, 4, kAnyCharacter, 0, {}, nullptr}};
  EXPECT_EQ(Form(no_buffer, {}), EFI_INVALID_PARAMETER);
  EXPECT_EQ(m.PoolInUse(), pool_at_start);
}

class BoxTest : public DialogTest {};

TEST_F(BoxTest, ProgressBoxUpdatesAndReportsAKeyPressedMeanwhile) {
  void* box = nullptr;
  DialogKeyEntry key{};
  std::string forty, full;
  const char16_t* legend_copy = nullptr;
  RunWithKeys(
      [&] {
        char16_t legend[] = u"F1: stop";
        ASSERT_EQ(ShowProgressBox(kProgressOpen, u"Flash", u"Writing the image", legend, 0, &box, nullptr),
                  EFI_SUCCESS);
        legend[0] = u'X';  // the caller's buffer is its own: the box drew from a copy
        legend_copy = static_cast<MessageDialog*>(box)->legend_text;
        EXPECT_EQ(ShowProgressBox(kProgressUpdate, nullptr, nullptr, nullptr, 40, &box, &key), EFI_SUCCESS);
        forty = m.ScreenText(uint32_t(FindRow("%")));
        EXPECT_EQ(key.scan_code, 0);
        m.Advance(150'000);  // F1 is pressed now
        EXPECT_EQ(ShowProgressBox(kProgressUpdate, nullptr, u"Verifying", nullptr, 100, &box, &key),
                  EFI_SUCCESS);
        full = m.ScreenText(uint32_t(FindRow("%")));
        EXPECT_EQ(key.scan_code, 0x0B);
        EXPECT_NE(FindRow("F1: stop"), -1);
        EXPECT_NE(FindRow("Verifying"), -1);
        EXPECT_EQ(ShowProgressBox(kProgressUpdate, nullptr, nullptr, nullptr, 50, nullptr, &key),
                  EFI_INVALID_PARAMETER);
        EXPECT_EQ(ShowProgressBox(kProgressClose, nullptr, nullptr, nullptr, 0, &box, nullptr), EFI_SUCCESS);
      },
      {kF1});
  EXPECT_NE(legend_copy, nullptr);
  EXPECT_NE(forty.find("40%"), std::string::npos);
  EXPECT_NE(full.find("100%"), std::string::npos);
  EXPECT_EQ(box, nullptr);
  EXPECT_EQ(m.PoolInUse(), pool_at_start);
}

TEST_F(BoxTest, MessageBoxExEndsOnItsKeysOnly) {
  DialogKeyEntry f1{0x0B, 0, 0}, key{};
  uint8_t choice = 77;
  efi::Status status = EFI_NOT_STARTED;
  RunWithKeys(
      [&] {
        status = ShowMessageBoxEx(u"T", u"Press F1", nullptr, 0, kMessageNoButtons, nullptr, 0, &f1, 1,
                                  &choice, &key);
      },
      {kEnter, Char(u'a'), kF1});
  EXPECT_EQ(status, EFI_SUCCESS);
  EXPECT_EQ(key.scan_code, 0x0B);
  EXPECT_EQ(choice, 77);  // no button was chosen
  RunWithKeys(
      [&] {
        status = ShowMessageBoxEx(u"T", u"Any key", nullptr, 0, kMessageNoButtons, nullptr, 0, nullptr, 0,
                                  &choice, nullptr);
      },
      {Char(u'a')});
  EXPECT_EQ(status, EFI_SUCCESS);
  EXPECT_EQ(choice, 77);
  const uint16_t ok[] = {56};
  for (uint8_t type : {uint8_t(kMessageCustomButtons), uint8_t(0x14)})
    EXPECT_EQ(ShowMessageBoxEx(u"T", u"x", nullptr, 0, type, ok, 0, nullptr, 0, &choice, nullptr),
              EFI_INVALID_PARAMETER);
  EXPECT_EQ(ShowMessageBoxEx(nullptr, u"x", nullptr, 0, 1, nullptr, 0, nullptr, 0, &choice, nullptr),
            EFI_INVALID_PARAMETER);
  EXPECT_EQ(m.PoolInUse(), pool_at_start);
}

TEST_F(BoxTest, InformationBoxesGoEachWithItsOwnTimer) {
  efi::Event first = nullptr, second = nullptr;
  RunWithKeys(
      [&] {
        ASSERT_EQ(ShowInfoBox(u"Info", u"First box", 3, &first), EFI_SUCCESS);
        m.Advance(1'000'000);
        ASSERT_EQ(ShowInfoBox(u"Info", u"Second box", 5, &second), EFI_SUCCESS);
        EXPECT_NE(first, second);
        m.Advance(2'500'000);  // the first box's timer ran; the second box is still held
        EXPECT_GT(m.PoolInUse(), pool_at_start);
        m.Advance(4'000'000);
      },
      {});
  EXPECT_EQ(m.PoolInUse(), pool_at_start);
}

}  // namespace
}  // namespace textui_test
