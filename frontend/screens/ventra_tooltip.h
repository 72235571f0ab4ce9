// The tooltips of the tool buttons (the buttons that open the fan page on the Advanced frame and on the
// one-page view, and the frame's language, My Favorite and hot keys buttons): the screen's tooltip box under
// the pointer, shown only where it fits whole on the screen.
#pragma once
#include <cstdint>

#include "frontend/geometry.h"
#include "gui/toolkit/core/gui_context.h"

namespace frontend {

// The box's size and its drop below the pointer, in design pixels.
inline constexpr int32_t kVentraTooltipWidth = 115, kVentraTooltipHeight = 25, kVentraTooltipBelow = 32;

struct TooltipPlace {
  int32_t x, y, width, height;
};

// What a box that would leave the screen on the right does: it stays hidden, or it moves left so that it
// ends `kTooltipSlideMargin` short of the edge (the hot keys button sits at the right end of its row).
enum class TooltipEdge : uint8_t { kHide, kSlide };
inline constexpr int32_t kTooltipSlideMargin = 125;

// Where the box goes for the pointer at (x, y), screen pixels: at (x, y + below), `height` tall (the text
// may need more than the design height). False when its far corner would leave the screen.
bool PlaceVentraTooltip(int32_t x, int32_t y, int32_t height, int32_t screen_width, int32_t screen_height,
                        const ScreenGeometry& geometry, TooltipPlace* place,
                        TooltipEdge edge = TooltipEdge::kHide);

// The pointer came over a tool button: the box with the own string `text` at the pointer, when it fits.
// True when it is shown.
bool ShowButtonTooltip(gui::CGuiContext& gui, const ScreenGeometry& geometry, uint16_t text,
                       TooltipEdge edge);

// The pointer came over a fan page button: the box with its text at the pointer, when it fits. True when
// it is shown.
bool ShowVentraTooltip(gui::CGuiContext& gui, const ScreenGeometry& geometry);
// The pointer left it: the box goes behind the screen again.
void HideButtonTooltip(gui::CGuiContext& gui);
void HideVentraTooltip(gui::CGuiContext& gui);

}  // namespace frontend
