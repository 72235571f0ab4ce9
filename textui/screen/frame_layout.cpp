#include "textui/screen/frame_layout.h"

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

}  // namespace textui
