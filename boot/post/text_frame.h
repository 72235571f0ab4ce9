// The text-mode frame of the text setup screens: its fixed geometry for the screen's size and the click
// handlers of its page area and its command area. Nothing in the boot flow draws the frame; the text screens
// take these when they do.
#pragma once
#include <cstdint>
#include <span>

#include "platform/uefi/base.h"
#include "textui/screen/frame_layout.h"
#include "textui/screen/screen_app.h"
#include "textui/ui_object.h"

namespace boot {

struct TextFrameGeometry {
  std::span<const textui::TextFrameLayout> panes;  // the pane table for the screen's size
  // The frame's fixed values in the order the text screens read them: the pane top, the help split (24 on the
  // 80 x 24 frame, 37 on the 100 x 31 one), the help width and the pane margin.
  uint8_t pane_top = 0, help_split = 0, help_width = 0, pane_margin = 0;
  // Two attribute bytes of the 100 x 31 layout (0 on the small frame).
  uint8_t help_attribute = 0, frame_attribute = 0;
};

// Selects the text mode and writes the frame's geometry for the mode that took.
void InitTextFrameLayout();
const TextFrameGeometry& TextFrame();

// A click region of the frame, as a handler sees it.
struct FrameClickRegion {
  uint32_t control_id = 0;           // the control under the pointer
  uint8_t control_kind = 0;          // kind 1: the page's exit command
  bool enabled = true;               // whether the commands that change values are offered
  efi::Status status = EFI_SUCCESS;  // PageAreaClick: what the exit answered
  uint8_t result = 0;                // CommandAreaClick: 1 once a save stored the values, else 0
};

// The page the command area belongs to: its fixed commands are counted from its first control id.
struct FramePage {
  uint32_t first_control_id = 0;
  void (*go_to_parent)(void* context) = nullptr;  // the page framework's way back
  void* context = nullptr;
};

// The page area: the exit command's control leaves without saving.
void PageAreaClick(FrameClickRegion& region);
// The command area: a click (or pointer kind 2) on one of the page's fixed commands runs it.
void CommandAreaClick(FrameClickRegion& region, const FramePage& page, const textui::MouseAction& pointer);
// Fills a pane of a text page according to its pane type: the page controls through the control registry
// (the exit page's six command items on the exit commands' page), one centred paragraph on the title and the
// bottom line (the firmware's version there), one left-aligned paragraph on each help pane, the page tab bar
// on its row.
efi::Status PaneFillByType(textui::ControlPane* pane, const textui::ScreenPage* page);
// Adds the exit page's command item `index` to the pane as a label; Enter on it runs the command.
efi::Status PaneAddCommandItem(textui::ControlPane* pane, size_t index);
// The frame's services for the text setup screen.
textui::TextFrameServices TextFrameServicesForScreen();

// Set once a save from the command area stored the values.
bool TextFrameValuesSaved();
void ResetTextFrame();

}  // namespace boot
