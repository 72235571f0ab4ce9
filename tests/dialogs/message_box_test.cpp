// The message box: its buttons per type, its answer by key and by pointer, and a box inside a box.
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

TEST_F(MessageBoxTest, WithoutASessionTheBoxIsDeclined) {
  frontend::ClearDialogContext();
  uint8_t out = 0xAA;
  EXPECT_EQ(frontend::GuiMessageBoxTexts(u"T", u"M", frontend::kBoxOk, &out), EFI_SUCCESS);
  EXPECT_EQ(out, kBoxDeclined);
}

}  // namespace
}  // namespace dialogs_test
