// The exit actions: each asks first, and does its work only on Ok; a save that fails ends nothing.
#include "frontend/screens/exit_actions.h"
#include "engine/forms/forms.h"
#include "engine/save/exit_commands.h"
#include "engine/save/services.h"
#include "engine/vars/cache.h"
#include "frontend/board/pim_model.h"
#include "frontend/hot_keys.h"
#include "tests/dialogs/fixture.h"

namespace dialogs_test {
namespace {

constexpr char16_t kWait[] = u"Setup Key Wait (seconds)";
// Where the board keeps the user's own defaults.
constexpr efi::Guid kUserDefaultsGuid = efi::MakeGuid("924457DB-DB74-430C-B20A-BEDDB5958EE8");
using Bytes = std::vector<uint8_t>;

class ExitActionsTest : public FormsBench {
 protected:
  uint16_t Wait() {
    const engine::SetupControlRecord* q = Question(kWait);
    uint16_t value = 0;
    EXPECT_EQ(
        engine::GetCachedVariableBytes(q->variable_id, engine::forms::GetQuestionOffset(q), 2, &value, false),
        EFI_SUCCESS);
    return value;
  }
  std::optional<Bytes> Stored() { return m.Variable(u"Timeout", efi::kGlobalVariableGuid); }
  // The question comes up with nothing focused: Tab moves onto Ok, Right from there onto Cancel.
  void Answer(bool ok) {
    script->Key(0, u'\t');
    if (!ok) script->Key(efi::scan::kRight);
    script->Enter();
  }
  // Asks and lets the main loop run the answer: the question does not wait for it.
  void Ask(void (*confirm)()) {
    confirm();
    Settle();
  }
};

struct ActionCase {
  const char* name;
  void (*confirm)();
  const char16_t* question;
  bool ok;
  uint16_t value;  // in the cache afterwards
  Bytes stored;
  bool quits;
};
const ActionCase kActionCases[] = {
    {"ExitWithoutSavingDeclined",
     frontend::ConfirmExitWithoutSaving,
     u"Quit without saving?",
     false,
     5,
     {10, 0},
     false},
    {"ExitWithoutSaving",
     frontend::ConfirmExitWithoutSaving,
     u"Quit without saving?",
     true,
     10,
     {10, 0},
     true},
    {"SaveChanges", frontend::ConfirmSaveChanges, u"Save configuration?", true, 5, {5, 0}, false},
    {"SaveAndExit", frontend::ConfirmSaveAndExit, u"Save configuration and exit?", true, 5, {5, 0}, true},
    {"SaveAndExitDeclined",
     frontend::ConfirmSaveAndExit,
     u"Save configuration and exit?",
     false,
     5,
     {10, 0},
     false},
    {"LoadPrevious", frontend::ConfirmLoadPrevious, u"Load Previous Values?", true, 10, {10, 0}, false},
    {"LoadDefaultsDeclined",
     frontend::ConfirmLoadDefaults,
     u"Load Optimized Defaults?",
     false,
     5,
     {10, 0},
     false},
};

class EachAction : public ExitActionsTest, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(EachAction, AsksAndActsOnlyOnOk) {
  const ActionCase& c = GetParam();
  SetValue(kWait, 5);
  script->Then([&] { EXPECT_TRUE(Shows(c.question)); });
  Answer(c.ok);
  Ask(c.confirm);
  EXPECT_TRUE(script->empty());
  EXPECT_EQ(Wait(), c.value);
  EXPECT_EQ(Stored(), c.stored);
  EXPECT_EQ(app().quitting(), c.quits);
}

INSTANTIATE_TEST_SUITE_P(ExitActions, EachAction, ::testing::ValuesIn(kActionCases),
                         [](const ::testing::TestParamInfo<ActionCase>& info) { return info.param.name; });

TEST_F(ExitActionsTest, ADiscardKeepsTheResetThatASavedChangeNeeds) {
  SetValue(kWait, 5);
  engine::ResetRequiredFlag() = 1;
  Answer(true);
  Ask(frontend::ConfirmSaveChanges);
  EXPECT_EQ(engine::ChangesSavedFlag(), 1);
  Answer(true);
  Ask(frontend::ConfirmExitWithoutSaving);
  EXPECT_EQ(engine::ResetRequiredFlag(), 1);
  EXPECT_EQ(engine::ChangesSavedFlag(), 0);
}

TEST_F(ExitActionsTest, WithoutASavedChangeADiscardDropsTheReset) {
  engine::ResetRequiredFlag() = 1;
  Answer(true);
  Ask(frontend::ConfirmExitWithoutSaving);
  EXPECT_EQ(engine::ResetRequiredFlag(), 0);
}

TEST_F(ExitActionsTest, AFailedSaveSaysSoAndEndsNothing) {
  SetValue(kWait, 5);
  m.FailVariableWrites(u"Timeout");
  Answer(true);
  // The box says what storage holds now: everything but the one store that refused.
  script->Then([&] {
    EXPECT_TRUE(Shows(u"These settings stores could not be written: Timeout. Everything else was saved."));
    Shot("save_partly_failed");
  });
  script->Enter();
  Ask(frontend::ConfirmSaveAndExit);
  EXPECT_FALSE(app().quitting());
  EXPECT_EQ(Wait(), 5);  // the change is still there for another try
  EXPECT_TRUE(script->empty());
}

TEST_F(ExitActionsTest, UserDefaultsAreSavedAndRestoredAndAFailureSaysSo) {
  using frontend::ExitAction;
  constexpr char16_t kNotSaved[] = u"The user defaults could not be saved.";
  constexpr char16_t kNotRestored[] =
      u"The user defaults could not be restored. None may have been saved yet.";
  // Nothing stored yet: there is nothing to restore, and the values stay.
  SetValue(kWait, 5);
  script->Then([&] { EXPECT_TRUE(Shows(kNotRestored)); });
  script->Enter();
  EXPECT_FALSE(frontend::RunExitAction(ExitAction::RestoreUserDefaults));
  EXPECT_EQ(Wait(), 5);
  // The store refuses the write: not a success.
  m.FailVariableWrites(u"UserDefaults");
  script->Then([&] { EXPECT_TRUE(Shows(kNotSaved)); });
  script->Enter();
  EXPECT_FALSE(frontend::RunExitAction(ExitAction::SaveUserDefaults));
  EXPECT_FALSE(m.Variable(u"UserDefaults", kUserDefaultsGuid));
  EXPECT_TRUE(script->empty());
  // Once the store takes it, the saved value comes back over a later change without a word.
  m.StopFailingVariableWrites();
  EXPECT_TRUE(frontend::RunExitAction(ExitAction::SaveUserDefaults));
  EXPECT_TRUE(m.Variable(u"UserDefaults", kUserDefaultsGuid));
  SetValue(kWait, 7);
  EXPECT_TRUE(frontend::RunExitAction(ExitAction::RestoreUserDefaults));
  EXPECT_EQ(Wait(), 5);
}

TEST_F(ExitActionsTest, ARefusedSaveOfUserDefaultsKeepsTheSavedSetForRestore) {
  using frontend::ExitAction;
  SetValue(kWait, 5);
  ASSERT_TRUE(frontend::RunExitAction(ExitAction::SaveUserDefaults));
  const std::optional<Bytes> saved = m.Variable(u"UserDefaults", kUserDefaultsGuid);
  SetValue(kWait, 7);
  m.FailVariableWrites(u"UserDefaults");
  script->Enter();  // the failure's message box
  EXPECT_FALSE(frontend::RunExitAction(ExitAction::SaveUserDefaults));
  m.StopFailingVariableWrites();
  EXPECT_EQ(m.Variable(u"UserDefaults", kUserDefaultsGuid), saved);
  SetValue(kWait, 9);
  EXPECT_TRUE(frontend::RunExitAction(ExitAction::RestoreUserDefaults));
  EXPECT_EQ(Wait(), 5);  // what storage holds, not the set that was refused
}

TEST_F(ExitActionsTest, ResetWithoutSavingResetsAndStoresNothing) {
  SetValue(kWait, 5);
  Answer(true);
  Ask(frontend::ConfirmResetWithoutSaving);
  EXPECT_TRUE(app().quitting());
  EXPECT_EQ(engine::ResetRequiredFlag(), 1);
  EXPECT_EQ(Stored(), (Bytes{10, 0}));
}

// The questions are the session's one confirm dialog: it comes up over the page with nothing focused and the
// call returns at once; Enter on nothing and Esc carry out nothing, and Ok carries out the action that the
// buttons were filled with last.
TEST_F(ExitActionsTest, TheQuestionIsTheSessionsOneDialogAndDoesNotWait) {
  SetValue(kWait, 5);
  frontend::ConfirmLoadPrevious();
  frontend::CModalDialog* dialog = frontend::CModalDialog::Newest();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(Shows(u"Load Previous Values?"));
  EXPECT_EQ(context->focus().current(), nullptr);
  script->Enter();  // on nothing
  script->Esc();
  Settle();
  EXPECT_FALSE(frontend::ModalDialogActive());
  EXPECT_EQ(Wait(), 5);
  // The next question is the same dialog with new texts and a new action; asked again while it is up, the
  // newest question is the one answered.
  frontend::ConfirmLoadDefaults();
  frontend::ConfirmSaveChanges();
  EXPECT_EQ(frontend::CModalDialog::Newest(), dialog);
  EXPECT_TRUE(Shows(u"Save configuration?"));
  Answer(true);
  Settle();
  EXPECT_EQ(frontend::CModalDialog::Newest(), nullptr);
  EXPECT_EQ(Stored(), (Bytes{5, 0}));
  EXPECT_EQ(engine::ChangesSavedFlag(), 1);
  EXPECT_FALSE(app().quitting());
}

// The key legend is the confirm dialog as every question has it: Ok and Cancel, both back to the page.
TEST_F(ExitActionsTest, GeneralHelpShowsTheKeysWithOkAndCancel) {
  script->Then([&] {
    EXPECT_TRUE(Shows(u"General Help"));
    EXPECT_TRUE(Shows(u"Ok"));
    EXPECT_TRUE(Shows(u"Cancel"));
    Shot("general_help");
  });
  Answer(true);
  Ask(frontend::ShowGeneralHelp);
  EXPECT_TRUE(script->empty());
}

TEST_F(ExitActionsTest, LoadingOrDiscardingValuesDropsTheDraggedBootOrder) {
  // A boot order dragged in the one-page view and then undone by a load or a discard must not come back at
  // the next save.
  using frontend::ExitAction;
  ASSERT_TRUE(frontend::RunExitAction(ExitAction::SaveUserDefaults));  // something to restore
  for (ExitAction action :
       {ExitAction::LoadPrevious, ExitAction::LoadDefaults, ExitAction::RestoreUserDefaults}) {
    const uint16_t dragged[] = {2, 1};
    ASSERT_TRUE(frontend::board::PimBootOrder().Hold(dragged));
    EXPECT_TRUE(frontend::RunExitAction(action));
    EXPECT_FALSE(frontend::board::PimBootOrder().held()) << int(action);
  }
  const uint16_t dragged[] = {2, 1};
  ASSERT_TRUE(frontend::board::PimBootOrder().Hold(dragged));
  frontend::DiscardChanges();
  EXPECT_FALSE(frontend::board::PimBootOrder().held());
}

// The hot-key table's F1, F2, F5 and F10 act on the main page shown.
TEST_F(ExitActionsTest, HotKeysActOnlyOnTheirPages) {
  using frontend::MainPage;
  // Each key that opens a box is answered with Cancel; the others must not wait for one.
  struct Case {
    uint16_t scan;
    MainPage page;
    bool opens;
  };
  const Case cases[] = {
      {efi::scan::kF2, MainPage::AdvancedFrame, true}, {efi::scan::kF2, MainPage::OnePageView, false},
      {efi::scan::kF5, MainPage::OnePageView, true},   {efi::scan::kF5, MainPage::Other, false},
      {efi::scan::kF1, MainPage::AdvancedFrame, true}, {efi::scan::kF1, MainPage::OnePageView, false},
      {efi::scan::kF10, MainPage::OnePageView, true},  {efi::scan::kF10, MainPage::Other, false},
  };
  // The exit commands' boxes, as the driver wires them.
  engine::SaveServices services = engine::SaveHooks();
  services.show_save_and_reset_dialog = &frontend::ShowSaveAndResetDialog;
  services.confirm_load_previous = &frontend::ConfirmLoadPrevious;
  services.confirm_load_defaults = &frontend::ConfirmLoadDefaults;
  engine::BindSaveServices(services);
  static MainPage shown = MainPage::AdvancedFrame;
  frontend::HotKeyScreens screens;
  screens.main_page = [] { return shown; };
  frontend::BindHotKeyScreens(screens);
  for (const Case& c : cases) {
    bool opened = false;
    if (c.opens) {
      script->Then([&] { opened = frontend::ModalDialogActive(); });
      script->Esc();
    }
    shown = c.page;
    gui::KeyRecord key;
    key.scan_code = c.scan;
    EXPECT_FALSE(frontend::DispatchHotKey(key));
    Settle();
    EXPECT_EQ(opened, c.opens) << c.scan << " on page " << int(c.page);
    EXPECT_TRUE(script->empty());
  }
  frontend::BindHotKeyScreens({});
}

}  // namespace
}  // namespace dialogs_test
