#include "textui/message_dialog.h"

#include "boot/post/flow_message.h"
#include "tests/textui/fixture.h"

namespace textui_test {
namespace {

using namespace textui;

struct BoxCase {
  const char* name;
  uint8_t type;
  std::vector<DialogTest::Key> keys;
  uint8_t choice;
};

class MessageBoxTest : public DialogTest {
 protected:
  uint8_t Show(const char16_t* title, const char16_t* text, uint8_t type, std::vector<Key> keys,
               std::function<void(size_t)> look = nullptr) {
    uint8_t choice = kNoChoice;
    RunWithKeys(
        [&] {
          MessageDialog* dialog = nullptr;
          ASSERT_EQ(CreateObject(MessageDialogTable(), &dialog), EFI_SUCCESS);
          InputSource* source = nullptr;
          ASSERT_EQ(CreateInputSource(&source), EFI_SUCCESS);
          MessageRecord record{};
          ControlRecord r = MakeDialogRecord(&record);
          ASSERT_EQ(MessageDialogSetTexts(dialog, title, text), EFI_SUCCESS);
          ASSERT_EQ(Obj(dialog)->table->Initialize(Obj(dialog), &r), EFI_SUCCESS);
          ASSERT_EQ(MessageDialogSetType(dialog, type), EFI_SUCCESS);
          choice = WaitMessageDialog(dialog, source);
          DestroyObject(&dialog);
          DestroyInputSource(&source);
        },
        keys, look);
    return choice;
  }
};

TEST_F(MessageBoxTest, YesNoBoxIsDrawnFramedAndHighlightsTheSelectedButton) {
  int box_row = -1;
  uint32_t yes_attribute = 0, no_attribute = 0, frame_attribute = 0, moved_no = 0;
  uint8_t choice = Show(u"Warning", u"Erase all data now?", kMessageYesNo, {kRight, kEnter}, [&](size_t key) {
    int yes_row = FindRow("Yes");
    ASSERT_GE(yes_row, 0);
    int yes = FindColumn(yes_row, "Yes"), no = FindColumn(yes_row, "No");
    if (key == 0) {
      box_row = FindRow("Erase all data now?");
      yes_attribute = m.CellAttribute(uint32_t(yes), uint32_t(yes_row));
      no_attribute = m.CellAttribute(uint32_t(no), uint32_t(yes_row));
      int text = FindColumn(box_row, "Erase");
      frame_attribute = m.CellAttribute(uint32_t(text), uint32_t(box_row));
    } else {
      moved_no = m.CellAttribute(uint32_t(no), uint32_t(yes_row));
    }
  });
  EXPECT_EQ(choice, kChoiceSecond);
  ASSERT_GE(box_row, 0);
  EXPECT_NE(FindRow(" Warning "), -1);
  EXPECT_EQ(frame_attribute, 0x1Fu);
  EXPECT_EQ(yes_attribute, 0x0Fu);
  EXPECT_EQ(no_attribute, 0x1Fu);
  EXPECT_EQ(moved_no, 0x0Fu);
  // The box stays in the text screen at power-on.
  EXPECT_NE(FindRow("Erase all data now?"), -1);
  EXPECT_EQ(m.PoolInUse(), pool_at_start);
}

// A wide glyph takes two cells: every character of a wide title and text reaches the console (which
// draws each over two cells; this one shows them side by side), and the frame stays closed around them.
TEST_F(MessageBoxTest, WideCharactersTakeTwoCellsEach) {
  std::string title_row, text_row;
  int text_row_index = -1;
  Show(u"保存设置", u"确认保存", kMessageOk, {kEnter}, [&](size_t) {
    title_row = Row(uint32_t(FindRow("保")));
    text_row_index = FindRow("确");
    text_row = Row(uint32_t(text_row_index));
  });
  EXPECT_NE(title_row.find("保存设置"), std::string::npos) << title_row;
  EXPECT_NE(text_row.find("确认保存"), std::string::npos) << text_row;
  // The frame's right side stands to the right of the text, not over its last glyph.
  size_t text_end = text_row.find("确认保存");
  EXPECT_NE(text_row.find("\u2502", text_end), std::string::npos) << text_row;
}

TEST_F(MessageBoxTest, ChoicesByTypeAndKey) {
  const BoxCase cases[] = {
      {"enter on the first", kMessageYesNo, {kEnter}, kChoiceFirst},
      {"esc", kMessageYesNo, {kEsc}, kChoiceSecond},
      {"ok ignores arrows", kMessageOk, {kRight, kEnter}, kChoiceFirst},
      {"ok esc", kMessageOk, {kEsc}, kChoiceSecond},
      {"left text, right arrow", 0x13, {kRight, kLeft, kEnter}, kChoiceFirst},
      {"no buttons: enter does nothing", kMessageNoButtons, {kEnter, kEsc}, kChoiceSecond},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Show(u"T", u"Text", c.type, c.keys), c.choice);
  }
  EXPECT_EQ(m.PoolInUse(), pool_at_start);
}

TEST_F(MessageBoxTest, LongLinesWrapInAFortyFiveCellBoxAndLongTextsStayOnTheScreen) {
  std::u16string line(60, u'x');
  std::u16string words;
  for (int i = 0; i < 200; i++) words += u"word ";
  Show(u"T", line.c_str(), kMessageOk, {kEnter}, [&](size_t) {
    int row = FindRow("xxx");
    ASSERT_GE(row, 0);
    std::string text = m.ScreenText(uint32_t(row));
    EXPECT_EQ(text.find_last_of('x') - text.find('x') + 1, 43u);
  });
  Show(u"T", words.c_str(), kMessageOk, {kEnter}, [&](size_t) {
    EXPECT_NE(FindRow("Ok"), -1);  // the button row is still on the screen
  });
}

TEST_F(MessageBoxTest, RecordsNameTheirStringsAndEveryBoxReadsItsOwnKeys) {
  // Title 0xFFFF is one blank; the text is own string 119. No shared input source needs to exist first.
  MessageRecord record{0, sizeof(MessageRecord), 0xFFFF, 0, kOwnPackageHandle, 119};
  uint8_t choice = kNoChoice;
  bool shown = false;
  RunWithKeys([&] { choice = RunMessageDialog(&record, kMessageOkCancel); }, {kRight, kEnter},
              [&](size_t key) {
                shown = shown || (key == 0 && FindRow("Please wait") != -1 && FindRow("Cancel") != -1);
              });
  EXPECT_TRUE(shown);
  EXPECT_EQ(choice, kChoiceSecond);
  EXPECT_EQ(RunMessageDialog(nullptr, kMessageOk), kNoChoice);
  EXPECT_EQ(m.PoolInUse(), pool_at_start);
}

TEST_F(MessageBoxTest, ProgressBarLengthAndFill) {
  struct Progress {
    uint64_t percent;
    size_t blocks;
    const char* label;
  } cases[] = {{50, 13, "50%"}, {250, 27, "100%"}, {0, 0, "0%"}};
  for (const Progress& c : cases) {
    SCOPED_TRACE(c.label);
    MessageDialog* dialog = nullptr;
    ASSERT_EQ(CreateObject(MessageDialogTable(), &dialog), EFI_SUCCESS);
    MessageRecord record{};
    ControlRecord r = MakeDialogRecord(&record);
    // A 26-character text makes the box 30 cells wide: the bar is 25 cells, one block per 4 %; a full bar
    // fills the row inside the frame.
    ASSERT_EQ(MessageDialogSetTexts(dialog, u"Flash", u"abcdefghijklmnopqrstuvwxyz"), EFI_SUCCESS);
    ASSERT_EQ(Obj(dialog)->table->Initialize(Obj(dialog), &r), EFI_SUCCESS);
    EXPECT_EQ(dialog->popup.control.width, 30);
    ASSERT_EQ(MessageDialogSetType(dialog, kMessageProgress), EFI_SUCCESS);
    dialog->progress = c.percent;
    ASSERT_EQ(Obj(dialog)->table->Draw(Obj(dialog)), EFI_SUCCESS);
    int bar_row = dialog->popup.control.row + dialog->popup.control.height - 2;
    std::string bar = m.ScreenText(uint32_t(bar_row));
    size_t blocks = 0;
    for (size_t at = bar.find("\u2588"); at != std::string::npos; at = bar.find("\u2588", at + 1)) blocks++;
    EXPECT_EQ(blocks, c.blocks);
    EXPECT_NE(m.ScreenText(uint32_t(bar_row - 1)).find(c.label), std::string::npos);
    DestroyObject(&dialog);
  }
  EXPECT_EQ(m.PoolInUse(), pool_at_start);
}

// The boot flow's message stays for its seconds and its own timer takes it away; a later message replaces an
// earlier one together with that one's timer, and one without seconds stays.
TEST_F(DialogTest, BootFlowMessageExpiresWithItsTimer) {
  constexpr uint16_t kWarning = 72, kInvalidPassword = 20;
  ASSERT_EQ(boot::ShowBootFlowMessage(kWarning, 2), EFI_SUCCESS);
  EXPECT_TRUE(m.ScreenContains("WARNING"));
  m.Advance(1'900'000);
  EXPECT_TRUE(boot::BootFlowMessageOpen());
  m.Advance(200'000);
  EXPECT_FALSE(boot::BootFlowMessageOpen());
  EXPECT_EQ(m.PoolInUse(), pool_at_start);

  ASSERT_EQ(boot::ShowBootFlowMessage(kWarning, 1), EFI_SUCCESS);
  ASSERT_EQ(boot::ShowBootFlowMessage(kInvalidPassword, 0), EFI_SUCCESS);
  EXPECT_TRUE(m.ScreenContains("Invalid Password"));
  m.Advance(5'000'000);  // the first box's timer went with it
  EXPECT_TRUE(boot::BootFlowMessageOpen());
  boot::CloseBootFlowMessage();
  EXPECT_EQ(m.PoolInUse(), pool_at_start);
}

}  // namespace
}  // namespace textui_test
