// Where the text setup screen puts things: six panes (title line, page tab bar, page controls, item help, key
// help, bottom line) in one table per screen size. The 100 x 31 table is the screen's own; a console without
// that mode gets the 80 x 24 one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace textui {

enum class PaneType : uint32_t {
  PageControls = 0,
  TitleLine = 1,
  ItemHelp = 2,
  KeyHelp = 3,
  PageTabBar = 4,
  BottomLine = 5,
  Empty = 7
};

struct TextFrameLayout {
  PaneType type;
  uint32_t shown;
  uint8_t width, height, row, column;
  uint8_t foreground, background;  // the background already in the high nibble
  uint8_t Attribute() const { return uint8_t(foreground | background); }
};
inline constexpr size_t kPaneCount = 6;

// The page-controls pane's margin left of its controls, and the cells kept free right of them.
inline constexpr uint16_t kPaneMargin = 2;

// The table for the screen's size now (80 x 24 for anything narrower than 100 columns or shorter than 31
// rows), and its entry of one type (never null: the tables hold every type).
std::span<const TextFrameLayout> CurrentFrameLayout();
const TextFrameLayout& PaneOf(PaneType type);

}  // namespace textui
