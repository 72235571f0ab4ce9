// The text-mode setup screen: one page of the parsed forms at a time, laid out as the title line, the row of
// page tabs, the page's controls, the focused item's help, the key help and the bottom line, in the frame of
// the screen's size (100 x 31, or 80 x 24). Controls come from a table of control types, each with the
// callback that stores what it reports: a new value goes through the engine's change road (a callback
// question's driver hears it first and may refuse it), a page to go to opens it. Keys go to the focused
// control first; what it leaves moves the focus (Up, Down, PgUp, PgDn, Home, End, scrolling the page), the
// tab (Left, Right), the page (Esc goes back the way the user came), or runs a hot key. Before the focus or
// the page moves, the page's inconsistency checks must pass.
//
// The last tab holds the exit commands (defaults, save, exit, reset). The screen runs when the graphical
// front end cannot (see setup_session.h).
#pragma once
#include <cstdint>

#include "engine/data/setup_data.h"
#include "platform/uefi/key_code.h"
#include "textui/screen/page_tab_bar.h"
#include "textui/ui_object.h"

namespace textui {

inline constexpr size_t kMaxPageControls = 96, kMaxPageHistory = 32;
inline constexpr uint16_t kCommandCount = 6;

// How the user left the screen.
enum class ScreenOutcome : uint8_t { Running, Leave, Reset };

struct SetupScreen {
  uint32_t page = 0;  // the page shown
  UiObject* controls[kMaxPageControls] = {};
  const engine::SetupControlRecord* records[kMaxPageControls] = {};
  uint16_t rows[kMaxPageControls] = {};  // the row of a list question (option_lists.h), else kNotListRow
  uint32_t control_count = 0;
  uint32_t skipped = 0;  // records of a type the screen shows no control for
  int32_t focused = -1;
  uint32_t first_visible = 0;              // the first control of the scrolled window
  uint32_t history[kMaxPageHistory] = {};  // the pages the user came from, oldest first
  uint32_t history_count = 0;
  PageTabBarControl* tab_bar = nullptr;
  uint32_t pending_page = 0;      // a page a control asked for, opened once its key is done
  bool pending_tab = false;       // ... chosen on the tab bar: the history starts again
  uint16_t pending_question = 0;  // ... and the question a link names there, to be focused (0: none)
  bool pending_rebuild = false;   // a list changed under the page: its rows are built again
  ScreenOutcome outcome = ScreenOutcome::Running;
};

// Opens `page` (a page number of the parsed forms, or kCommandsPage) without history.
efi::Status OpenSetupScreen(SetupScreen& screen, uint32_t page);
void CloseSetupScreen(SetupScreen& screen);
efi::Status DrawSetupScreen(SetupScreen& screen);
// One key: EFI_ABORTED when Esc leaves the top page.
efi::Status SetupScreenKey(SetupScreen& screen, const efi::KeyCodeRecord& key);
// A pointer click at a cell: on a control it takes the focus (a second click acts as Enter); on the key help
// it goes one page up.
efi::Status SetupScreenClick(SetupScreen& screen, uint32_t column, uint32_t row);
// A pointer action: the focused control's while its list or edit is open (an ordered list's option is
// dragged there); otherwise a click (as the pointer map says) lands as SetupScreenClick.
efi::Status SetupScreenPointer(SetupScreen& screen, const MouseAction& mouse);
// One 0.1 s tick for every control (refresh intervals).
void SetupScreenTick(SetupScreen& screen);
// Applies form sets that drivers added, removed or replaced meanwhile, when no control is being edited and
// no driver callback runs; the page shown is built again (the first tab when it went away).
void ApplyQueuedFormChanges(SetupScreen& screen);
// Builds the page's rows again when a change asked for it (a list changed under the page, or a refreshed
// value on it), keeping the focus on the same question's row.
void RebuildChangedRows(SetupScreen& screen);
// Whether a control of the screen has its popup or edit open.
bool ScreenEditing(const SetupScreen& screen);

// The exit commands' page (screen_commands.cpp): its rows, Enter on one, and the hot keys.
void DrawCommandsPage(const SetupScreen& screen);
efi::Status CommandsPageKey(SetupScreen& screen, uint32_t code);
// Whether the key is one of the screen's hot keys (F1 help, F2 previous values, F5 defaults, F10 save and
// reset), and running its command.
bool IsScreenHotKey(const efi::KeyCodeRecord& key);
void RunScreenHotKey(SetupScreen& screen, const efi::KeyCodeRecord& key);
// The question when Esc leaves the top page: "Exit Without Saving".
void ConfirmLeave(SetupScreen& screen);

}  // namespace textui
