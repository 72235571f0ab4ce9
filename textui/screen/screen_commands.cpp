// The text setup screen's commands: the exit commands' page, the hot keys, and the question when the user
// leaves the top page. Each asks first; saving stops while a no-submit condition holds (the engine shows
// why), and a save that could not store every value keeps the screen open.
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

// The setup hot keys, in the order of the front end's table, each for the key alone (no shift, control, alt
// or logo key held). The keys whose screens are the graphical front end's do nothing here; Esc is the
// page's (one page up, then the exit question) before it could reach this table.
void HotKeyCommand(const CommandRow& row) {
  if (ScreenApp* app = CurrentScreenApp()) Run(*app, row);
}
void GeneralHelpKey() { HotKeyCommand(kGeneralHelp); }
void PreviousValuesKey() { HotKeyCommand(kPreviousValues); }
void OptimizedDefaultsKey() { HotKeyCommand(kRows[1]); }
void SaveAndResetKey() { HotKeyCommand(kRows[4]); }
void NoAction() {}

constexpr uint32_t kKeyAlone = 0;
constexpr uint64_t kTextModeToo = 1;
namespace scan = efi::scan;
constexpr HotKeyRow kHotKeys[kHotKeyCount] = {
    {scan::kF3, 0, kKeyAlone, NoAction, 0},
    {scan::kF7, 0, kKeyAlone, NoAction, 0},
    {scan::kF8, 0, kKeyAlone, NoAction, 0},
    {scan::kF12, 0, kKeyAlone, NoAction, 0},
    {scan::kF6, 0, kKeyAlone, NoAction, 0},
    {scan::kF10, 0, kKeyAlone, SaveAndResetKey, 0},
    {scan::kF2, 0, kKeyAlone, PreviousValuesKey, kTextModeToo},
    {scan::kF5, 0, kKeyAlone, OptimizedDefaultsKey, kTextModeToo},
    {scan::kF1, 0, kKeyAlone, GeneralHelpKey, kTextModeToo},
    {scan::kEsc, 0, kKeyAlone, NoAction, 0},
    {scan::kF11, 0, kKeyAlone, NoAction, 0},
};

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

const HotKeyRow* TextHotKeyRows() { return kHotKeys; }

void ConfirmLeave(ScreenApp* app) { Run(*app, kRows[3]); }

}  // namespace textui
