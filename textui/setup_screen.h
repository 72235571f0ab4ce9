// The text-mode setup screen: one page of the parsed forms at a time, laid out as the title line, the row of
// page tabs, the page's controls, the focused item's help and the bottom line. Controls come from a table of
// control types, each with the callback that stores what it reports (a new value into the variable cache, a
// page to go to). Keys go to the focused control first; what it leaves moves the focus (Up, Down), the tab
// (Left, Right) or the page (Esc goes back the way the user came).
//
// Nothing starts this screen at power-on or in setup (the graphical front end runs the session); it is built
// for a board without graphics and driven by its own tests.
#pragma once
#include <cstdint>

#include "engine/data/setup_data.h"
#include "platform/uefi/key_code.h"
#include "textui/ui_object.h"

namespace textui {

inline constexpr size_t kMaxPageControls = 96, kMaxPageHistory = 32, kMaxPageTabs = 16;
// The page-controls pane of the 100 x 31 screen, and the two other rows of the frame.
inline constexpr uint16_t kTitleRow = 0, kTabRow = 1, kPaneRow = 3, kPaneColumn = 1, kPaneWidth = 64,
                          kPaneHeight = 26, kPaneMargin = 2, kHelpColumn = 67, kHelpWidth = 32,
                          kBottomRow = 30;

struct SetupScreen {
  uint32_t page = 0;  // the page shown
  UiObject* controls[kMaxPageControls] = {};
  const engine::SetupControlRecord* records[kMaxPageControls] = {};
  uint32_t control_count = 0;
  uint32_t skipped = 0;  // records of a type the screen shows no control for
  int32_t focused = -1;
  uint32_t history[kMaxPageHistory] = {};  // the pages the user came from, oldest first
  uint32_t history_count = 0;
  uint16_t tabs[kMaxPageTabs] = {};
  uint32_t tab_count = 0;
  uint32_t pending_page = 0;  // a page a control asked for, opened once its key is done
};

// Opens `page` (a page number of the parsed forms) without history; builds the tabs.
efi::Status OpenSetupScreen(SetupScreen& screen, uint32_t page);
void CloseSetupScreen(SetupScreen& screen);
efi::Status DrawSetupScreen(SetupScreen& screen);
// One key: EFI_ABORTED when Esc leaves the top page.
efi::Status SetupScreenKey(SetupScreen& screen, const efi::KeyCodeRecord& key);
// One 0.1 s tick for every control (refresh intervals).
void SetupScreenTick(SetupScreen& screen);
// The tab of the page shown, or -1.
int32_t CurrentTab(const SetupScreen& screen);

}  // namespace textui
