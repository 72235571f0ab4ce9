#include "textui/screen/setup_session.h"

#include "engine/forms/callbacks.h"
#include "engine/hii/strings.h"
#include "engine/text/screen.h"
#include "platform/system.h"
#include "textui/controls/board_text_overrides.h"
#include "textui/screen/text_pointer.h"

namespace textui {
namespace {

const SetupScreen* running = nullptr;

bool RunningScreenEditing() { return running && ScreenEditing(*running); }

}  // namespace

ScreenOutcome RunTextSetupScreen(uint32_t first_page) {
  // The board's replacements serve the graphical front end; this screen draws its controls itself.
  RestoreTextControlMethods();
  engine::SelectTextMode();
  engine::ClearTextScreen();
  // The console draws every text of the screen: one it has no glyphs for shows in English.
  engine::SetConsoleTextFallback(true);
  SetupScreen screen;
  InputSource* source = nullptr;
  if (efi::IsError(OpenSetupScreen(screen, first_page)) || efi::IsError(CreateInputSource(&source))) {
    CloseSetupScreen(screen);
    engine::SetConsoleTextFallback(false);
    return ScreenOutcome::Leave;
  }
  running = &screen;
  BindPageEditingQuery(&RunningScreenEditing);
  engine::forms::TextScreenApplication application{screen.page, true, false};
  engine::forms::SetCurrentTextScreen(&application);
  TextPointer pointer;
  pointer.Open(engine::TextScreen().columns, engine::TextScreen().rows);
  // The screen waits for keys at application level, whatever level it was called at.
  efi::BootServices& boot = platform::Boot();
  efi::Tpl caller = boot.RaiseTPL(efi::kTplHighLevel);
  boot.RestoreTPL(efi::kTplApplication);
  while (screen.outcome == ScreenOutcome::Running && application.running) {
    ApplyQueuedFormChanges(screen);
    // A driver refreshed a value on the page shown: its rows take it, unless a control is being edited.
    if (application.page_changed && !ScreenEditing(screen)) {
      application.page_changed = false;
      screen.pending_rebuild = true;
      RebuildChangedRows(screen);
    }
    efi::Ignore(DrawSetupScreen(screen));
    if (source->action.kind != ActionKind::None) efi::Ignore(source->table->ClearAction(source));
    // The pointer is looked at once per pass: after each key, tick or key wait.
    MouseAction mouse{};
    if (pointer.Poll(&mouse)) efi::Ignore(SetupScreenPointer(screen, mouse));
    if (efi::IsError(source->table->GetAction(source))) continue;
    const ActionRecord& a = source->action;
    if (a.kind == ActionKind::Tick) {
      SetupScreenTick(screen);
    } else if (a.kind == ActionKind::Key) {
      if (SetupScreenKey(screen, a.key) == EFI_ABORTED) ConfirmLeave(screen);
    } else if (a.kind == ActionKind::Mouse) {
      efi::Ignore(SetupScreenPointer(screen, a.mouse));
    }
    application.page = screen.page;
  }
  if (engine::forms::CurrentTextScreen() == &application) engine::forms::SetCurrentTextScreen(nullptr);
  if (screen.outcome == ScreenOutcome::Running) screen.outcome = ScreenOutcome::Leave;
  (void)boot.RaiseTPL(efi::kTplHighLevel);
  boot.RestoreTPL(caller);
  BindPageEditingQuery(nullptr);
  running = nullptr;
  ScreenOutcome outcome = screen.outcome;
  CloseSetupScreen(screen);
  engine::SetConsoleTextFallback(false);
  DestroyInputSource(&source);
  engine::ClearTextScreen();
  return outcome;
}

}  // namespace textui
