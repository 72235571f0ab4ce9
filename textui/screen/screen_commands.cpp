// The text setup screen's commands: the exit commands' page, the hot keys, and the question when the user
// leaves the top page. Each asks first; saving stops while a no-submit condition holds (the engine shows
// why), and a save that could not store every value keeps the screen open.
#include <span>

#include "engine/core/pool.h"
#include "engine/hii/strings.h"
#include "engine/save/exit_commands.h"
#include "engine/text/screen.h"
#include "engine/vars/cache.h"
#include "platform/uefi/simple_text.h"
#include "textui/actions.h"
#include "textui/controls/question_row.h"
#include "textui/message_dialog.h"
#include "textui/screen/frame_layout.h"
#include "textui/screen/screen_app.h"

namespace textui {
namespace {

enum class Command : uint8_t {
  FailSafeDefaults,
  OptimizedDefaults,
  SaveAndExit,
  ExitWithoutSaving,
  SaveAndReset,
  ResetWithoutSaving,
  PreviousValues,
  GeneralHelp,
};

struct CommandRow {
  Command command;
  uint16_t prompt, help, question;  // own strings; no question: none is asked
};
namespace sid = engine::StringId;
constexpr uint16_t kNoQuestion = 0;
// The help lines of the commands, own strings.
constexpr uint16_t kFailSafeHelp = 35, kOptimizedHelp = 38, kSaveAndExitHelp = 41, kSaveAndResetHelp = 44,
                   kExitWithoutSavingHelp = 153, kResetWithoutSavingHelp = 154, kNoHelp = 0;
constexpr CommandRow kRows[] = {
    {Command::FailSafeDefaults, sid::kLoadFailSafeDefaults, kFailSafeHelp,
     sid::kLoadFailSafeDefaultsQuestion},
    {Command::OptimizedDefaults, sid::kLoadOptimizedDefaults, kOptimizedHelp,
     sid::kLoadOptimizedDefaultsQuestion},
    {Command::SaveAndExit, sid::kSaveAndExit, kSaveAndExitHelp, sid::kSaveAndExitQuestion},
    {Command::ExitWithoutSaving, sid::kExitWithoutSaving, kExitWithoutSavingHelp,
     sid::kExitWithoutSavingQuestion},
    {Command::SaveAndReset, sid::kSaveAndReset, kSaveAndResetHelp, sid::kSaveAndResetQuestion},
    {Command::ResetWithoutSaving, sid::kResetWithoutSaving, kResetWithoutSavingHelp,
     sid::kResetWithoutSavingQuestion},
};
static_assert(std::size(kRows) == kCommandCount);
constexpr CommandRow kPreviousValues{Command::PreviousValues, sid::kLoadPreviousValues, kNoHelp,
                                     sid::kLoadPreviousValuesQuestion};
constexpr CommandRow kGeneralHelp{Command::GeneralHelp, sid::kGeneralHelp, kNoHelp, kNoQuestion};

bool Ask(const CommandRow& row) {
  if (row.question == kNoQuestion) return true;
  MessageRecord box{0, sizeof(MessageRecord), row.prompt, 0, kOwnPackageHandle, row.question};
  return RunMessageDialog(&box, kMessageYesNo) == kChoiceFirst;
}

// The language the user picked and did not save goes back with the values.
void DropChanges() {
  efi::Ignore(engine::LoadPreviousValues(false));
  engine::SetCurrentLanguage(engine::CachedPlatformLanguage(true));
}

void Run(ScreenApp& s, const CommandRow& row) {
  if (row.command == Command::GeneralHelp) {
    MessageRecord box{0, sizeof(MessageRecord), sid::kGeneralHelp,
                      0, kOwnPackageHandle,     sid::kGeneralHelpText};
    (void)RunMessageDialog(&box, kMessageOk);
    return;
  }
  if (!Ask(row)) return;
  const engine::VariableCacheState& caches = engine::VariableCaches();
  switch (row.command) {
    case Command::FailSafeDefaults:
      engine::RunDefaultsCommand(caches.mfg_defaults, nullptr);
      return;
    case Command::OptimizedDefaults:
      engine::RunDefaultsCommand(caches.std_defaults, nullptr);
      return;
    case Command::PreviousValues:
      DropChanges();
      return;
    case Command::SaveAndExit:
    case Command::SaveAndReset:
      if (engine::SaveAllChanges().status != EFI_SUCCESS) return;
      engine::ChangesSavedFlag() = 1;
      if (row.command == Command::SaveAndReset) engine::ResetRequiredFlag() = 1;
      s.outcome = row.command == Command::SaveAndReset ? ScreenOutcome::Reset : ScreenOutcome::Leave;
      return;
    case Command::ExitWithoutSaving:
      // Nothing unsaved asks for a reset any more; a save made earlier in the session still does.
      if (!engine::ChangesSavedFlag()) engine::ResetRequiredFlag() = 0;
      DropChanges();
      s.outcome = ScreenOutcome::Leave;
      return;
    case Command::ResetWithoutSaving:
      DropChanges();
      engine::ResetRequiredFlag() = 1;
      s.outcome = ScreenOutcome::Reset;
      return;
    case Command::GeneralHelp:
      return;
  }
}

// The setup hot keys' actions here: the commands the keys name, run while the screen is shown.
bool HotKeyCommand(const CommandRow& row) {
  ScreenApp* app = CurrentScreenApp();
  if (app) Run(*app, row);
  return app != nullptr;
}

const HotKeyRow* hot_key_rows = nullptr;

}  // namespace

const CommandItem& CommandItemAt(size_t index) {
  static constexpr CommandItem kItems[kCommandCount] = {
      {0, kRows[0].prompt, kRows[0].help, 0}, {0, kRows[1].prompt, kRows[1].help, 0},
      {0, kRows[2].prompt, kRows[2].help, 0}, {0, kRows[3].prompt, kRows[3].help, 0},
      {0, kRows[4].prompt, kRows[4].help, 0}, {0, kRows[5].prompt, kRows[5].help, 0},
  };
  return kItems[index < kCommandCount ? index : 0];
}

void RunCommandItem(ScreenApp* app, size_t index) {
  if (index < kCommandCount) Run(*app, kRows[index]);
}

bool TextScreenShown() { return CurrentScreenApp() != nullptr; }
bool TextScreenGeneralHelp() { return HotKeyCommand(kGeneralHelp); }
bool TextScreenPreviousValues() { return HotKeyCommand(kPreviousValues); }
bool TextScreenOptimizedDefaults() { return HotKeyCommand(kRows[1]); }
bool TextScreenSaveAndReset() { return HotKeyCommand(kRows[4]); }

void BindSetupHotKeys(std::span<const HotKeyRow> rows) {
  hot_key_rows = rows.size() == kHotKeyCount ? rows.data() : nullptr;
}
const HotKeyRow* TextHotKeyRows() { return hot_key_rows; }

void ConfirmLeave(ScreenApp* app) { Run(*app, kRows[kExitWithoutSavingItem]); }

uint64_t ConfirmExitRow(const engine::MessageRecord& row) {
  MessageRecord box{0, sizeof(MessageRecord), row.title, 0, row.package, row.text};
  return RunMessageDialog(&box, kMessageYesNo);
}

}  // namespace textui
