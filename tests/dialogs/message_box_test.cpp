// The message box: its buttons per type, its answer by key and by pointer, and a box inside a box.
#include "frontend/hot_keys.h"
#include "frontend/screens/dialogs.h"
#include "tests/dialogs/fixture.h"

namespace dialogs_test {
namespace {

using frontend::GuiMessageBox;
using frontend::kBoxConfirmed;
using frontend::kBoxDeclined;

constexpr frontend::ConfirmMessagePair kSave{46, 47};  // "Save Setup Values" / "Save configuration?"

class MessageBoxTest : public DialogBench {};

TEST_F(MessageBoxTest, ButtonsFollowTheType) {
  struct Case {
    uint8_t type;
    std::u16string left, right;  // empty: no second button
    int32_t left_x;
  };
  const Case cases[] = {
      {frontend::kBoxOk, u"Ok", u"", 480},
      {frontend::kBoxYesNo, u"Yes", u"No", 520},
      {2, u"Ok", u"Cancel", 520},
      {frontend::kBoxOkCancel, u"Ok", u"Cancel", 520},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    script->Then([&] {
      EXPECT_TRUE(Shows(u"Save Setup Values"));
      EXPECT_TRUE(Shows(u"Save configuration?"));
      gui::CWidget* left = FindText(c.left);
      ASSERT_NE(left, nullptr);
      EXPECT_EQ(left->AbsoluteX(), c.left_x);
      EXPECT_EQ(c.right.empty() ? !Shows(u"Cancel") && !Shows(u"No") : Shows(c.right), true);
      if (c.type == 2) Shot("message_box");
    });
    script->Esc();
    EXPECT_EQ(GuiMessageBox(kSave, c.type), kBoxDeclined);
    EXPECT_FALSE(frontend::ModalDialogActive());
    EXPECT_FALSE(Shows(u"Save configuration?"));
  }
}

// The title and the message stand as one block in the middle of the band above the buttons: a one-line
// question as far from the band's top as from the buttons; the key legend, which nearly fills the band, near
// the table's place (the title 10 below the band's top) and never above it.
TEST_F(MessageBoxTest, TheTextsStandInTheMiddleOfTheBandAboveTheButtons) {
  constexpr int32_t kBandTop = 229, kButtonTop = 534, kTableTitleTop = 239;
  struct Case {
    frontend::ConfirmMessagePair pair;
    const char16_t *title, *message;
    bool centred;
  };
  const Case cases[] = {
      {kSave, u"Save Setup Values", u"Save configuration?", true},
      {{177, 178}, u"General Help", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pair.message);
    script->Then([&] {
      gui::CWidget* title = FindText(c.title);
      ASSERT_NE(title, nullptr);
      int32_t top = title->AbsoluteY();
      EXPECT_GE(top, kTableTitleTop);
      if (!c.centred) {
        EXPECT_LT(top, kTableTitleTop + 20);
        return;
      }
      gui::CWidget* message = FindText(c.message);
      ASSERT_NE(message, nullptr);
      int32_t bottom = message->AbsoluteY() + message->height();
      EXPECT_GT(top, kTableTitleTop + 40);
      EXPECT_NEAR(top - kBandTop, kButtonTop - bottom, 4);
    });
    script->Esc();
    EXPECT_EQ(GuiMessageBox(c.pair, frontend::kBoxOkCancel), kBoxDeclined);
  }
}

TEST_F(MessageBoxTest, AnswersByKeyAndPointer) {
  struct Case {
    const char* name;
    std::function<void(Script&)> answer;
    uint8_t result;
  };
  const Case cases[] = {
      {"Enter on the first button", [](Script& s) { s.Enter(); }, kBoxConfirmed},
      {"Right, Enter", [](Script& s) { s.Key(efi::scan::kRight), s.Enter(); }, kBoxDeclined},
      {"click on Ok", [](Script& s) { s.Click(585, 551); }, kBoxConfirmed},
      {"click on Cancel", [](Script& s) { s.Click(725, 551); }, kBoxDeclined},
      {"click on the backdrop, then Enter", [](Script& s) { s.Click(50, 50), s.Enter(); }, kBoxConfirmed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.answer(*script);
    EXPECT_EQ(GuiMessageBox(kSave, frontend::kBoxOkCancel), c.result);
    EXPECT_TRUE(script->empty());
  }
}

TEST_F(MessageBoxTest, EntryFormsReportTheAnswerAndTakeTexts) {
  uint8_t out = 0xAA;
  script->Then([&] { EXPECT_TRUE(Shows(u"Flash the image?")); });
  script->Enter();
  EXPECT_EQ(frontend::GuiMessageBoxTexts(u"Update", u"Flash the image?", frontend::kBoxYesNo, &out),
            EFI_SUCCESS);
  EXPECT_EQ(out, kBoxConfirmed);
  script->Then([&] { EXPECT_TRUE(Shows(u"ERROR")); });
  script->Esc();
  EXPECT_EQ(frontend::GuiMessageBoxIdText(71, u"No stick", frontend::kBoxOk, &out), EFI_SUCCESS);
  EXPECT_EQ(out, kBoxDeclined);
  script->Enter();
  EXPECT_EQ(frontend::GuiMessageBoxIds(46, 47, frontend::kBoxOk, nullptr), EFI_SUCCESS);
}

// A box opened while another runs ends only itself: the outer one still waits, and answers for itself.
TEST_F(MessageBoxTest, AnInnerBoxNeverAnswersTheOuterOne) {
  uint8_t inner = 0xAA;
  script->Then([&] {
    script->Enter();  // the inner box's Ok
    script->Then([&] { EXPECT_TRUE(Shows(u"Save configuration?")); });
    script->Key(efi::scan::kRight);
    script->Enter();  // the outer box's Cancel
    inner = GuiMessageBox({71, 176}, frontend::kBoxOk);
  });
  EXPECT_EQ(GuiMessageBox(kSave, frontend::kBoxYesNo), kBoxDeclined);
  EXPECT_EQ(inner, kBoxConfirmed);
  EXPECT_TRUE(script->empty());
}

// F12 over a Yes/No question: the screenshot's own box comes and goes, and the question still waits for
// its answer.
TEST_F(MessageBoxTest, TheScreenshotKeyOverABoxLeavesItUnanswered) {
  static uint8_t inner;
  inner = 0xAA;
  frontend::HotKeyScreens screens;
  screens.screenshot = [] { inner = GuiMessageBox({71, 176}, frontend::kBoxOk); };
  frontend::BindHotKeyScreens(screens);
  script->Key(efi::scan::kF12);
  script->Enter();  // the screenshot's box
  script->Then([&] { EXPECT_TRUE(Shows(u"Save configuration?")); });
  script->Key(efi::scan::kRight), script->Enter();  // No
  EXPECT_EQ(GuiMessageBox(kSave, frontend::kBoxYesNo), kBoxDeclined);
  EXPECT_EQ(inner, kBoxConfirmed);
  EXPECT_TRUE(script->empty());
  frontend::BindHotKeyScreens({});
}

TEST_F(MessageBoxTest, WithoutASessionTheBoxIsDeclined) {
  frontend::ClearDialogContext();
  uint8_t out = 0xAA;
  EXPECT_EQ(frontend::GuiMessageBoxTexts(u"T", u"M", frontend::kBoxOk, &out), EFI_SUCCESS);
  EXPECT_EQ(out, kBoxDeclined);
}

// At 800 x 600 every place and size is scaled from the 1024 x 768 design.
class SmallScreenTest : public DialogBench {
 protected:
  SmallScreenTest() : DialogBench(800, 600) {}
};

TEST_F(SmallScreenTest, TheBoxIsScaledToTheScreen) {
  script->Then([&] {
    gui::CWidget* ok = FindText(u"Ok");
    gui::CWidget* cancel = FindText(u"Cancel");
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(ok->AbsoluteX(), 406);  // 520 x 0.78125
    EXPECT_EQ(cancel->AbsoluteX(), 515);
    EXPECT_EQ(ok->AbsoluteY(), 417);
    EXPECT_LE(cancel->AbsoluteX() + cancel->width(), 800);
    Shot("message_box_800x600");
  });
  script->Enter();
  EXPECT_EQ(GuiMessageBox(kSave, frontend::kBoxOkCancel), kBoxConfirmed);
}

}  // namespace
}  // namespace dialogs_test
