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
#include "textui/screen/setup_screen.h"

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

struct HotKey {
  uint16_t scan_code;
  const CommandRow* row;
};
constexpr HotKey kHotKeys[] = {
    {efi::scan::kF1, &kGeneralHelp},
    {efi::scan::kF2, &kPreviousValues},
    {efi::scan::kF5, &kRows[1]},
    {efi::scan::kF10, &kRows[4]},
};

constexpr uint8_t kRowAttribute = 0x71, kFocusedRowAttribute = 0x0F;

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

void Run(SetupScreen& s, const CommandRow& row) {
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

}  // namespace

void DrawCommandsPage(const SetupScreen& s) {
  const TextFrameLayout& pane = PaneOf(PaneType::PageControls);
  uint16_t width = uint16_t(pane.width - kPaneMargin - 2);
  for (uint16_t i = 0; i < kCommandCount && i < pane.height; i++) {
    efi::Char16* text = engine::GetHiiString(engine::kOwnPackage, kRows[i].prompt);
    WriteCutText(uint16_t(pane.column + kPaneMargin), uint16_t(pane.row + i), text, width,
                 int32_t(i) == s.focused ? kFocusedRowAttribute : kRowAttribute);
    engine::FreePool(text);
  }
  const TextFrameLayout& help = PaneOf(PaneType::ItemHelp);
  engine::FillScreenRect(help.column, help.row, help.width, help.height, help.Attribute());
  if (s.focused < 0 || s.focused >= int32_t(kCommandCount)) return;
  if (efi::Char16* text = engine::GetHiiString(engine::kOwnPackage, kRows[s.focused].help)) {
    engine::WriteWrappedText(help.column, help.row, help.width, help.height, text, help.Attribute());
    engine::FreePool(text);
  }
}

efi::Status CommandsPageKey(SetupScreen& s, uint32_t code) {
  int32_t n = int32_t(kCommandCount);
  switch (code) {
    case action::kUp:
      s.focused = (s.focused + n - 1) % n;
      return EFI_SUCCESS;
    case action::kDown:
      s.focused = (s.focused + 1) % n;
      return EFI_SUCCESS;
    case action::kEnter:
      if (s.focused >= 0 && s.focused < n) Run(s, kRows[s.focused]);
      return EFI_SUCCESS;
    default:
      return EFI_UNSUPPORTED;
  }
}

bool IsScreenHotKey(const efi::KeyCodeRecord& key) {
  if (key.key.unicode_char) return false;
  for (const HotKey& h : kHotKeys)
    if (h.scan_code == key.key.scan_code) return true;
  return false;
}

void RunScreenHotKey(SetupScreen& s, const efi::KeyCodeRecord& key) {
  if (key.key.unicode_char) return;
  for (const HotKey& h : kHotKeys)
    if (h.scan_code == key.key.scan_code) Run(s, *h.row);
}

void ConfirmLeave(SetupScreen& s) { Run(s, kRows[3]); }

}  // namespace textui
