// Links that stand for a board function: the submenu control hands them to the bound function first and
// opens its page only when the function leaves it; over the board's forms, an exit action whose condition
// names the board-action record runs that action, and an ordinary question is not special.
#include "boot/launch/special_control.h"
#include "engine/save/exit_commands.h"
#include "engine/save/services.h"
#include "tests/textui/board_forms.h"
#include "textui/dialog_environment.h"

namespace textui_test {
namespace {

class SpecialLinks : public SetupScreenTest {
 protected:
  void TearDown() override {
    textui::BindDialogEnvironment({});
    engine::BindSaveServices({});
    SetupScreenTest::TearDown();
  }
};

const engine::SetupControlRecord* asked = nullptr;
bool take_link = false;

TEST_F(SpecialLinks, TheBoundFunctionTakesTheLinkOrLetsItOpenItsPage) {
  textui::DialogEnvironment environment;
  environment.run_special_control = [](const engine::SetupControlRecord& control) {
    asked = &control;
    return take_link;
  };
  textui::BindDialogEnvironment(environment);
  Open(10010);
  FocusOn("\xE2\x96\xBA USB Configuration");
  take_link = true;
  Key(0, u'\r');
  EXPECT_EQ(asked, Pane()->records[Pane()->focused]);
  EXPECT_EQ(app->current_page, PageOf(10010));
  take_link = false;
  Key(0, u'\r');
  EXPECT_EQ(app->current_page, PageOf(10103));
}

int exit_questions = 0;

TEST_F(SpecialLinks, AnExitActionRunsTheBoardActionItsConditionNames) {
  engine::SaveServices save;
  save.confirm_exit_without_saving = [] { exit_questions++; };
  engine::BindSaveServices(save);
  exit_questions = 0;
  const engine::SetupControlRecord* exit = Question(u"Exit Without Saving");
  const engine::SetupControlRecord* plain = Question(u"Host Name");
  ASSERT_TRUE(exit && plain);
  EXPECT_TRUE(boot::RunSpecialControl(*exit));
  EXPECT_EQ(exit_questions, 1);
  EXPECT_FALSE(boot::RunSpecialControl(*plain));
  EXPECT_EQ(exit_questions, 1);
}

}  // namespace
}  // namespace textui_test
