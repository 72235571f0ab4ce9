#include "textui/screen/setup_session.h"

#include "engine/forms/callbacks.h"
#include "engine/hii/strings.h"
#include "engine/text/screen.h"
#include "platform/system.h"
#include "textui/controls/board_text_overrides.h"
#include "textui/screen/text_pointer.h"

namespace textui {
namespace {

bool RunningScreenEditing() { return ScreenEditing(CurrentScreenApp()); }

}  // namespace

ScreenOutcome RunTextSetupScreen(uint32_t first_page) {
  // The board's replacements serve the graphical front end; this screen draws its controls itself.
  RestoreTextControlMethods();
  // The frame takes the text mode and its layout for the mode that took.
  if (BoundTextFrame().init_layout) BoundTextFrame().init_layout();
  engine::ClearTextScreen();
  // The console draws every text of the screen: one it has no glyphs for shows in English.
  engine::SetConsoleTextFallback(true);
  ScreenApp* app = nullptr;
  if (efi::IsError(OpenScreenApp(&app, first_page)) || efi::IsError(CreateInputSource(&app->source))) {
    CloseScreenApp(&app);
    engine::SetConsoleTextFallback(false);
    return ScreenOutcome::Leave;
  }
  InputSource* source = app->source;
  BindPageEditingQuery(&RunningScreenEditing);
  engine::forms::TextScreenApplication application{app->current_page, true, false};
  engine::forms::SetCurrentTextScreen(&application);
  TextPointer pointer;
  pointer.Open(engine::TextScreen().columns, engine::TextScreen().rows);
  // The screen waits for keys at application level, whatever level it was called at.
  efi::BootServices& boot = platform::Boot();
  efi::Tpl caller = boot.RaiseTPL(efi::kTplHighLevel);
  boot.RestoreTPL(efi::kTplApplication);
  while (app->outcome == ScreenOutcome::Running && application.running) {
    ApplyQueuedFormChanges(app);
    // A driver refreshed a value on the page shown: its rows take it, unless a control is being edited.
    if (application.page_changed && !ScreenEditing(app)) {
      application.page_changed = false;
      app->pending_rebuild = true;
      RebuildChangedRows(app);
    }
    efi::Ignore(DrawScreenApp(app));
    if (source->action.kind != ActionKind::None) efi::Ignore(source->table->ClearAction(source));
    // The pointer is looked at once per pass: after each key, tick or key wait.
    MouseAction mouse{};
    if (pointer.Poll(&mouse)) efi::Ignore(ScreenAppPointer(app, mouse));
    if (efi::IsError(source->table->GetAction(source))) continue;
    const ActionRecord& a = source->action;
    if (a.kind == ActionKind::Tick) {
      ScreenAppTick(app);
    } else if (a.kind == ActionKind::Key) {
      if (ScreenAppKey(app, a.key) == EFI_ABORTED) ConfirmLeave(app);
    } else if (a.kind == ActionKind::Mouse) {
      efi::Ignore(ScreenAppPointer(app, a.mouse));
    }
    application.page = app->current_page;
  }
  if (engine::forms::CurrentTextScreen() == &application) engine::forms::SetCurrentTextScreen(nullptr);
  if (app->outcome == ScreenOutcome::Running) app->outcome = ScreenOutcome::Leave;
  (void)boot.RaiseTPL(efi::kTplHighLevel);
  boot.RestoreTPL(caller);
  BindPageEditingQuery(nullptr);
  ScreenOutcome outcome = app->outcome;
  CloseScreenApp(&app);
  engine::SetConsoleTextFallback(false);
  engine::ClearTextScreen();
  return outcome;
}

}  // namespace textui
