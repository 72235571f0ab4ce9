// The text setup screen's framework over a form set of its own: the hot keys take their key alone, a long
// item help scrolls with "k" and "m", a one-of's list shows its options under the question's prompt and pages
// with PgUp and PgDn, and a string's long prompt wraps on its box's border.
#include <string>

#include "boot/post/hot_keys.h"
#include "engine/forms/forms.h"
#include "frontend/hot_keys.h"
#include "tests/engine/ifr_builder.h"
#include "tests/textui/board_forms.h"
#include "textui/controls/popup_select_control.h"
#include "textui/list_popup.h"

namespace textui_test {
namespace {

using Bytes = std::vector<uint8_t>;
using namespace ifr_build;

// String 1 is the form's title.
constexpr uint16_t kModePrompt = 2, kHelp = 3, kQuiet = 4, kNormal = 5, kTurbo = 6, kNamePrompt = 7;
constexpr uint16_t kMode = 1, kName = 2;
constexpr uint16_t kModeOffset = 0, kNameOffset = 2, kStoreSize = 40;

Bytes QuestionOp(Op op, uint16_t prompt, uint16_t id, uint16_t offset, const Bytes& rest,
                 bool scope = false) {
  return Op_(op, Cat({U16(prompt), U16(kHelp), U16(id), U16(kStore), U16(offset), {0}, rest}), scope);
}

// Words "w01 w02 ..." up to `count`: four cells each with its blank.
std::u16string Words(char16_t letter, int count) {
  std::u16string text;
  for (int i = 1; i <= count; i++) {
    if (i > 1) text += u' ';
    text += letter;
    text += char16_t(u'0' + i / 10);
    text += char16_t(u'0' + i % 10);
  }
  return text;
}

class ScreenFramework : public AddedFormsTest {
 protected:
  void AddForm() {
    Bytes mode = Cat({QuestionOp(Op::OneOf, kModePrompt, kMode, kModeOffset, {0, 0, 3, 1}, true),
                      Option(kQuiet, 0), Option(kNormal, 1), Option(kTurbo, 2), End()});
    Bytes name = QuestionOp(Op::String, kNamePrompt, kName, kNameOffset, {0, 8, 0});
    Bytes forms = Package({FormSet(engine::forms::kPlatformSetupClassGuid),
                           VarStore(kStore, kStoreSize, "Frame"), Form(1, Cat({mode, name})), End()});
    // The prompt colours its first word; the help runs far past the help pane's eleven rows.
    Bytes strings = hii_test::Strings(
        "en-US", {hii_test::Ucs2(u"Frame"), hii_test::Ucs2(u"\x1b[1mFan\x1b[0m Mode"),
                  hii_test::Ucs2(Words(u'h', 99)), hii_test::Ucs2(u"Quiet"), hii_test::Ucs2(u"Normal"),
                  hii_test::Ucs2(u"Turbo"), hii_test::Ucs2(Words(u'w', 30)), hii_test::EndBlock()});
    AddForms(hii_test::List({forms, strings}));
  }
  std::string Help(uint32_t row) {
    const textui::TextFrameLayout& help = textui::PaneOf(textui::PaneType::ItemHelp);
    std::string line = Line(help.row + row);
    return line.size() > help.column ? line.substr(help.column) : "";
  }
  void KeyWithShift(uint16_t scan, uint32_t shift_state, std::vector<DialogTest::Key> dialog_keys) {
    efi::KeyCodeRecord key{};
    key.key = {scan, 0};
    key.shift_state = shift_state;
    RunWithKeys([&] { last = textui::ScreenAppKey(app, key); }, dialog_keys);
  }
};

// Each hot key is bound to its key alone: with Shift, Ctrl or Alt held it is nobody's, so Shift+F10 does not
// save; F10 alone asks and saves.
TEST_F(ScreenFramework, AHotKeyWithAModifierHeldIsNotTheHotKey) {
  AddForm();
  OpenAt(kMode);
  constexpr uint32_t kValid = 0x80000000, kRightShift = 0x01, kLeftControl = 0x08, kRightAlt = 0x10;
  constexpr uint16_t kF10 = 0x14;
  for (uint32_t held : {kRightShift, kLeftControl, kRightAlt}) {
    KeyWithShift(kF10, kValid | held, {kEnter});
    EXPECT_EQ(app->outcome, textui::ScreenOutcome::Running) << held;
  }
  KeyWithShift(kF10, kValid, {kEnter});
  EXPECT_EQ(app->outcome, textui::ScreenOutcome::Reset);
}

// The setup hot keys are one table: while the text screen is shown, the front end's rows act here (F10 asks
// and leaves for a reset) and the keys of the graphical pages leave those pages alone.
TEST_F(ScreenFramework, TheFrontEndsHotKeyRowsActOnTheTextScreen) {
  AddForm();
  OpenAt(kMode);
  static int graphical = 0;
  graphical = 0;
  frontend::HotKeyScreens screens;
  screens.my_favorite = screens.one_page_view = screens.boot_menu = screens.screenshot =
      screens.fan_control = [] { graphical++; };
  frontend::BindHotKeyScreens(screens);
  for (uint16_t scan : {0x0D, 0x11, 0x12, 0x16, 0x10})
    RunWithKeys([&] { (void)frontend::DispatchHotKey({scan, 0, 0}); }, {});
  frontend::BindHotKeyScreens({});
  EXPECT_EQ(graphical, 0);
  RunWithKeys([&] { (void)frontend::DispatchHotKey({0x14, 0, 0}); }, {kEnter});
  EXPECT_EQ(app->outcome, textui::ScreenOutcome::Reset);
}

TEST_F(ScreenFramework, ALongItemHelpScrollsWithKAndM) {
  AddForm();
  OpenAt(kMode);
  ASSERT_NE(Help(0).find("h01"), std::string::npos) << Help(0);
  const std::string second = Help(1);
  Key(0, u'm');
  EXPECT_EQ(Help(0), second);
  Key(0, u'k');
  Key(0, u'k');  // no line above the first
  EXPECT_NE(Help(0).find("h01"), std::string::npos) << Help(0);
  // The last line comes into the pane's last row, and no further.
  for (int i = 0; i < 30; i++) Key(0, u'm');
  const textui::TextFrameLayout& help = textui::PaneOf(textui::PaneType::ItemHelp);
  EXPECT_NE(Help(help.height - 1u).find("h99"), std::string::npos) << Help(help.height - 1u);
  // Another question's help starts at its own first line.
  Key(0x02);
  Key(0x01);
  EXPECT_NE(Help(0).find("h01"), std::string::npos) << Help(0);
}

TEST_F(ScreenFramework, AOneOfsListShowsItsOptionsUnderThePromptAndPages) {
  AddForm();
  OpenAt(kMode);
  Key(0, u'\r');
  auto* control = reinterpret_cast<textui::PopupSelectControl*>(Pane()->controls[Pane()->focused]);
  ASSERT_TRUE(control->popup);
  textui::ListPopup* list = control->popup;
  EXPECT_EQ(list->popup.framed_mode, textui::FramedMode::Simple);
  // The prompt on the box's top border, without the escapes that colour it on the page.
  const std::string border = Line(list->popup.control.row);
  EXPECT_NE(border.find(" Fan Mode "), std::string::npos) << border;
  EXPECT_EQ(border.find("[1m"), std::string::npos) << border;
  // Three options in a box of five rows: a page is two options.
  Key(0x0A);
  EXPECT_EQ(list->selected, 2);
  Key(0x09);
  EXPECT_EQ(list->selected, 0);
  Key(0x0A);
  Key(0, u'\r');
  EXPECT_FALSE(control->popup);
  uint8_t stored = 0xEE;
  ASSERT_EQ(engine::GetCachedVariableBytes(AddedQuestion(kMode)->variable_id, kModeOffset, 1, &stored, false),
            EFI_SUCCESS);
  EXPECT_EQ(stored, 2);
}

// A string's prompt wider than the screen's room wraps over the rows of its box's border from two cells in;
// it is not cut.
TEST_F(ScreenFramework, AStringsLongPromptWrapsOnItsBox) {
  AddForm();
  OpenAt(kName);
  Key(0x02);
  bool wrapped = false;
  RunWithKeys([&] { Key(0, u'\r'); }, {kEsc},
              [&](size_t) {
                int first = Find("w01 w02 w03 w04 w05 w06 w07 w08 w09 w10");
                wrapped = first >= 0 && Line(uint32_t(first) + 1).find("w23 w24 w25 w26 w27 w28 w29 w30") !=
                                            std::string::npos;
              });
  EXPECT_TRUE(wrapped);
}

// The way back is as long as the walk: forty pages deep, each entered from the one before, Esc goes back
// through every one of them to the first, although each page's parent in the forms is another (the last form
// links to them all).
TEST_F(ScreenFramework, TheWayBackHoldsEveryPageOfALongWalk) {
  constexpr uint16_t kFirst = 1, kDeepest = 41, kIndex = 100, kLinkBase = 200;
  auto link = [](uint16_t id, uint16_t form) { return Op_(Op::Ref, Cat({Header(id, 0, 0), U16(form)})); };
  Bytes forms = Cat({FormSet(engine::forms::kPlatformSetupClassGuid), VarStore(kStore, kStoreSize, "Walk")});
  forms = Cat({forms, Form(kFirst, Cat({link(kLinkBase + kFirst, kFirst + 1), link(kLinkBase, kIndex)}))});
  for (uint16_t form = kFirst + 1; form <= kDeepest; form++)
    forms =
        Cat({forms, Form(form, form < kDeepest ? link(kLinkBase + form, form + 1) : CheckBox(1, kStore, 0))});
  Bytes index;
  for (uint16_t form = kFirst + 1; form <= kDeepest; form++) index = Cat({index, link(kIndex + form, form)});
  forms = Cat({forms, Form(kIndex, index), End()});
  AddForms(hii_test::List({Package({forms})}));
  auto shown_form = [&] { return engine::forms::Page(app->current_page)->record.form_id; };
  OpenAt(kLinkBase + kFirst);
  for (uint16_t form = kFirst + 1; form <= kDeepest; form++) {
    Key(0, u'\r');
    ASSERT_EQ(shown_form(), form);
  }
  for (uint16_t form = kDeepest - 1; form >= kFirst; form--) {
    Key(efi::scan::kEsc, 0);
    ASSERT_EQ(shown_form(), form);
  }
}

}  // namespace
}  // namespace textui_test
