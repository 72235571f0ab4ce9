#include "textui/frame_layout.h"

#include "engine/text/screen.h"

namespace textui {
namespace {

constexpr uint8_t kFrameForeground = 0x0F, kTabForeground = 0x07, kPaneForeground = 0x01;
constexpr uint8_t kFrameBackground = 0x10, kPaneBackground = 0x70;
constexpr uint32_t kShown = 1;

constexpr TextFrameLayout kLayout100x31[kPaneCount] = {
    {PaneType::TitleLine, kShown, 100, 1, 0, 0, kFrameForeground, kFrameBackground},
    {PaneType::PageTabBar, kShown, 100, 1, 1, 0, kTabForeground, kFrameBackground},
    {PaneType::PageControls, kShown, 64, 26, 3, 1, kPaneForeground, kPaneBackground},
    {PaneType::ItemHelp, kShown, 32, 11, 3, 67, kPaneForeground, kPaneBackground},
    {PaneType::KeyHelp, kShown, 32, 13, 16, 67, kPaneForeground, kPaneBackground},
    {PaneType::BottomLine, kShown, 100, 1, 30, 0, kTabForeground, kFrameBackground},
};
constexpr TextFrameLayout kLayout80x24[kPaneCount] = {
    {PaneType::TitleLine, kShown, 80, 1, 0, 0, kFrameForeground, kFrameBackground},
    {PaneType::PageTabBar, kShown, 80, 1, 1, 0, kTabForeground, kFrameBackground},
    {PaneType::PageControls, kShown, 51, 20, 3, 1, kPaneForeground, kPaneBackground},
    {PaneType::ItemHelp, kShown, 25, 9, 3, 54, kPaneForeground, kPaneBackground},
    {PaneType::KeyHelp, kShown, 25, 9, 13, 54, kPaneForeground, kPaneBackground},
    {PaneType::BottomLine, kShown, 80, 1, 23, 0, kTabForeground, kFrameBackground},
};

constexpr ClickRect kClicks100x31[] = {
    {ClickArea::PageControls, 1, 3, 65, 29},
    {ClickArea::ItemHelp, 67, 3, 99, 14},
    {ClickArea::KeyHelp, 67, 16, 99, 29},
};
constexpr ClickRect kClicks80x24[] = {
    {ClickArea::PageControls, 1, 3, 52, 21},
    {ClickArea::ItemHelp, 54, 3, 78, 11},
    {ClickArea::KeyHelp, 54, 13, 78, 21},
};

bool FullSize() {
  const engine::TextScreenState& s = engine::TextScreen();
  return s.columns >= engine::kDefaultTextColumns && s.rows >= engine::kDefaultTextRows;
}

}  // namespace

std::span<const TextFrameLayout> CurrentFrameLayout() {
  return FullSize() ? std::span<const TextFrameLayout>(kLayout100x31)
                    : std::span<const TextFrameLayout>(kLayout80x24);
}

const TextFrameLayout& PaneOf(PaneType type) {
  std::span<const TextFrameLayout> layout = CurrentFrameLayout();
  for (const TextFrameLayout& pane : layout)
    if (pane.type == type) return pane;
  return layout[0];
}

std::span<const ClickRect> CurrentClickRegions() {
  return FullSize() ? std::span<const ClickRect>(kClicks100x31) : std::span<const ClickRect>(kClicks80x24);
}

}  // namespace textui
