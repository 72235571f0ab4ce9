// The text setup screen's framework: a ScreenApp holds one ScreenPage per page of the parsed forms (and one
// for the exit commands' tab); each page is split into six ControlPanes by the frame layout (title line, page
// tab bar, page controls, item help, key help, bottom line). The page-controls pane takes its controls
// through the control registry (control_registry.h); the text panes show their text through one paragraph
// each, so a long item help scrolls with "k" and "m". The setup hot keys are KeyBindings of the app, and the
// panes' areas are its ClickRegions.
//
// Keys go to the page first (its panes in pane-type order: the focused control, then the focus moves, Esc
// back the way the user came), and what no pane takes to the app's hot keys. Before the focus or the page
// moves, the page's inconsistency checks must pass. The screen runs when the graphical front end cannot (see
// setup_session.h).
#pragma once
#include <cstdint>
#include <span>

#include "engine/data/setup_data.h"
#include "platform/uefi/hii.h"
#include "platform/uefi/key_code.h"
#include "textui/key_binding.h"
#include "textui/paragraph.h"
#include "textui/screen/frame_layout.h"
#include "textui/screen/page_tab_bar.h"
#include "textui/ui_object.h"

namespace engine {
struct MessageRecord;
}  // namespace engine

namespace textui {

inline constexpr size_t kMaxPageControls = 96;
// The way back starts with room for every page and this many more, and grows by as many when full.
inline constexpr uint32_t kPageHistoryGrowth = 20;
inline constexpr uint16_t kCommandCount = 6;
inline constexpr size_t kHotKeyCount = 11, kClickRowCount = 7;

// How the user left the screen.
enum class ScreenOutcome : uint8_t { Running, Leave, Reset };

struct ScreenApp;

// One of the exit page's command items: shaped like a statement (its prompt at byte 2, its help at byte 4),
// so that a label control shows it.
struct CommandItem {
  uint16_t reserved0;
  uint16_t prompt;
  uint16_t help;
  uint16_t reserved6;
};
static_assert(sizeof(CommandItem) == 8);

struct ControlPane {
  UiObject base;
  TextFrameLayout layout;
  uint32_t page;  // the page number of its page
  ScreenApp* app;
  uint32_t control_count;
  uint32_t skipped;  // records that no registry row took
  int32_t focused;   // -1: none
  UiObject* controls[kMaxPageControls];
  const engine::SetupControlRecord* records[kMaxPageControls];
  uint16_t rows[kMaxPageControls];  // the row of a list question (option_lists.h), else kNotListRow
  uint32_t first_visible, last_visible;
  struct {
    uint16_t row, column;
  } positions[kMaxPageControls];
  uint8_t colours[6];
  // The records behind the pane's own controls (a text pane's paragraph, the tab bar, the command items):
  // the controls keep pointers into them.
  engine::SetupControlRecord own_records[kCommandCount];
  SubtitleRecord text_opcode;
  TabBarRecord tab_bar;
  // The item help's string now shown and the control it is of: another control's help starts at its first
  // line.
  efi::StringId help_shown;
  int32_t help_owner;
};

// The pane's paragraph (text panes), or null.
ParagraphControl* PaneParagraph(ControlPane* pane);

struct ScreenPage {
  UiObject base;
  engine::SetupPageRecord head;  // a copy of the page's record head
  uint32_t page;                 // its page number (kCommandsPage for the exit commands)
  ScreenApp* app;
  uint32_t pane_count;
  ControlPane* panes[kPaneCount];
  uint32_t binding_count;  // page-level key bindings: none on this screen
};

// What the app needs of the text-mode frame, bound by the driver (the frame lives with the boot flow).
struct TextFrameServices {
  // Selects the text mode and the frame's layout for the mode that took.
  void (*init_layout)() = nullptr;
  // Fills a pane according to its pane type.
  efi::Status (*fill_pane)(ControlPane* pane, const ScreenPage* page) = nullptr;
  // A click on the key help: its fixed commands (one page up).
  void (*command_area_click)(ScreenApp* app, const MouseAction& pointer) = nullptr;
  // A click in the page area on control `index` of the page shown: true when the frame took it (the exit
  // command leaves without saving once the user says Yes).
  bool (*page_area_click)(ScreenApp* app, uint32_t index) = nullptr;
};
void BindTextFrame(const TextFrameServices& services);
const TextFrameServices& BoundTextFrame();

// A page as the way back names it: its package and form id (the exit commands' page: no package, its number).
struct PageKey {
  uint64_t handle;
  uint32_t form;
  bool operator==(const PageKey&) const = default;
};
struct PageHistoryEntry {
  PageKey page;
  PageKey previous;
};

struct ScreenApp {
  UiObject base;
  InputSource* source;
  uint32_t current_page;  // a page number, or kCommandsPage
  ScreenPage** pages;     // one per page number; the exit commands' page last
  uint32_t page_count;
  KeyBinding* bindings[kHotKeyCount];
  ClickRegion* regions[kClickRowCount];
  uint8_t redraw;
  uint8_t exit;
  uint32_t redraw_level;  // 2: the page changed, 1: a key or click was handled (a box may have covered it)
  // The way back: for each page stepped into, the page it was entered from, both by package and form (page
  // numbers change when form sets come and go). Oldest first; a pool array that grows as it fills.
  PageHistoryEntry* history;
  uint32_t history_count;
  uint32_t history_capacity;
  uint32_t pending_page;      // a page a control asked for, opened once its key is done
  bool pending_tab;           // ... chosen on the tab bar: the history starts again
  uint16_t pending_question;  // ... and the question a link names there, to be focused (0: none)
  bool pending_rebuild;       // a list changed under the page: its rows are built again
  MouseAction pointer;        // the pointer action being dispatched to the click regions
  ScreenOutcome outcome;
};

// The running app (null when none).
ScreenApp* CurrentScreenApp();

const ControlMethodTable& ScreenAppTable();
const ControlMethodTable& ScreenPageTable();
const ControlMethodTable& ControlPaneTable();

// Creates the app over the parsed forms and opens `page` (a page number, or kCommandsPage) without history.
efi::Status OpenScreenApp(ScreenApp** app, uint32_t page);
void CloseScreenApp(ScreenApp** app);
efi::Status DrawScreenApp(ScreenApp* app);
// One key: EFI_ABORTED when Esc leaves the top page.
efi::Status ScreenAppKey(ScreenApp* app, const efi::KeyCodeRecord& key);
// A pointer action: the focused control's while its list or edit is open (an ordered list's option is
// dragged there); otherwise a click (as the pointer map says) goes to the click regions.
efi::Status ScreenAppPointer(ScreenApp* app, const MouseAction& mouse);
// A click at a cell: on a control it takes the focus (a second click acts as Enter); on the key help it goes
// one page up.
efi::Status ScreenAppClick(ScreenApp* app, uint32_t column, uint32_t row);
// One 0.1 s tick for every control (refresh intervals).
void ScreenAppTick(ScreenApp* app);
// Applies form sets that drivers added, removed or replaced meanwhile, when no control is being edited and
// no driver callback runs; the page shown is built again (the first tab when it went away).
void ApplyQueuedFormChanges(ScreenApp* app);
// Builds the page's rows again when a change asked for it (a list changed under the page, or a refreshed
// value on it), keeping the focus on the same question's row.
void RebuildChangedRows(ScreenApp* app);
// Whether a control of the page shown has its popup or edit open.
bool ScreenEditing(const ScreenApp* app);

// The page shown and its panes.
ScreenPage* CurrentPage(const ScreenApp* app);
ControlPane* PaneOfPage(const ScreenPage* page, PaneType type);
ControlPane* CurrentControls(const ScreenApp* app);

// The page-controls pane (control_pane.cpp).
// Adds one control for a record through the registry: EFI_UNSUPPORTED when no row takes its type.
efi::Status PaneAddControl(ControlPane* pane, const engine::SetupControlRecord* record);
// Adds every control of the page (the lists' rows one by one) and focuses the first that takes it.
efi::Status PaneFillControls(ControlPane* pane);
// Adds a control of a class to the pane with the record, the notify callback and its cookie.
efi::Status PaneAddObject(ControlPane* pane, const ControlMethodTable& table, const void* record,
                          NotifyCallback notify, void* cookie, UiObject** out);
void PaneDestroyControls(ControlPane* pane);
bool PaneSelectControl(ControlPane* pane, int32_t index);
void PaneKeepFocusVisible(ControlPane* pane);
void PaneMoveFocus(ControlPane* pane, int32_t direction, uint32_t steps, bool wrap);
void PaneFocusQuestion(ControlPane* pane, uint16_t question);
// A record that names the pane's own text or command item, kept in the pane.
engine::SetupControlRecord* PaneOwnRecord(ControlPane* pane, size_t index, const void* opcode);

// The exit page's command items (screen_commands.cpp).
const CommandItem& CommandItemAt(size_t index);
// Runs command item `index` (Enter on it).
void RunCommandItem(ScreenApp* app, size_t index);
// The setup hot keys: the front end's table, one key binding per row, each row's handler its notify callback
// (the driver binds it; none bound: the screen has no hot keys). A table of another length is not taken.
void BindSetupHotKeys(std::span<const HotKeyRow> rows);
const HotKeyRow* TextHotKeyRows();
// The hot keys' actions on this screen, for the rows' handlers: each acts while the screen is shown and says
// whether it is (then the key is this screen's, even where it has no action here).
bool TextScreenShown();
bool TextScreenGeneralHelp();
bool TextScreenPreviousValues();
bool TextScreenOptimizedDefaults();
bool TextScreenSaveAndReset();
// The question when Esc leaves the top page: "Exit Without Saving".
void ConfirmLeave(ScreenApp* app);
// The exit command item that leaves without saving.
inline constexpr uint32_t kExitWithoutSavingItem = 3;
// The setup core's yes/no box of an exit-command row on this screen: the choice (kChoiceFirst for Yes).
uint64_t ConfirmExitRow(const engine::MessageRecord& row);

// The way back (screen_app.cpp).
efi::Status GoBack(ScreenApp* app);
// Opens `page`: as a tab (the history starts again) or as a step (the page shown goes on the history).
efi::Status OpenPage(ScreenApp* app, uint32_t page, bool as_tab);
// One page up: the way back, or the exit question on the top page (the key help's click).
void GoToParentPage(ScreenApp* app);

}  // namespace textui
