// The setup hot keys: the keys that no control takes end in this table. F1, F2, F5 and F10 act on the main
// page shown (the exit commands' own hot-key handlers); the keys whose screens come from elsewhere
// (favourites, fan control, boot menu, screenshot) are served by what the driver binds. The text setup
// screen's key bindings are made from the same rows: while that screen is shown, each row acts there.
#pragma once
#include <cstdint>
#include <span>

#include "gui/toolkit/app/input_sources.h"
#include "textui/key_binding.h"

namespace frontend {

using HotKeyHandler = void (*)();

// The flag is read only by the text screen's key bindings.
using HotKeyRow = textui::HotKeyRow;

// The page the hot keys act on.
enum class MainPage : uint8_t { AdvancedFrame, OnePageView, Other };

// The hot keys that other screens serve; a member left null leaves its key without effect.
struct HotKeyScreens {
  HotKeyHandler my_favorite = nullptr;    // F3
  HotKeyHandler one_page_view = nullptr;  // F7
  HotKeyHandler boot_menu = nullptr;      // F8
  HotKeyHandler screenshot = nullptr;     // F12
  HotKeyHandler fan_control = nullptr;    // F6
  // Which main page is shown; without one, the Advanced-mode frame.
  MainPage (*main_page)() = nullptr;
};
void BindHotKeyScreens(const HotKeyScreens& screens);
const HotKeyScreens& BoundHotKeyScreens();

std::span<const HotKeyRow> SetupHotKeyTable();

// Runs the handler of every row whose key and shift state match the record (a key may match more than one).
// Always false: a hot key never counts as handled for the caller.
bool DispatchHotKey(const gui::KeyRecord& key);

}  // namespace frontend
