// The setup hot keys: the keys that no control takes end in this table. F2, F5 and F10 run the exit
// commands of the same ids that setup core controls name (their confirm boxes are the front end's, wired
// beside the engine's save services); the keys whose screens come from elsewhere (favourites, fan control,
// boot menu, screenshot) are served by what the driver binds.
#pragma once
#include <cstdint>
#include <span>

#include "gui/toolkit/app/input_sources.h"

namespace frontend {

using HotKeyHandler = void (*)();

struct HotKeyRow {
  uint16_t scan_code;
  char16_t character;
  uint32_t shift_state;
  HotKeyHandler handler;
  // Read only by the setup core's text-mode key bindings: the key also works on a text page.
  uint64_t text_mode;
};

// The hot keys that other screens serve; a member left null leaves its key without effect.
struct HotKeyScreens {
  HotKeyHandler my_favorite = nullptr;    // F3
  HotKeyHandler one_page_view = nullptr;  // F7
  HotKeyHandler boot_menu = nullptr;      // F8
  HotKeyHandler screenshot = nullptr;     // F12
  HotKeyHandler fan_control = nullptr;    // F6
  HotKeyHandler general_help = nullptr;   // F1
};
void BindHotKeyScreens(const HotKeyScreens& screens);
const HotKeyScreens& BoundHotKeyScreens();

std::span<const HotKeyRow> SetupHotKeyTable();

// Runs the handler of every row whose key and shift state match the record (a key may match more than one).
// Always false: a hot key never counts as handled for the caller.
bool DispatchHotKey(const gui::KeyRecord& key);

}  // namespace frontend
