// The tooltip of the buttons that open the fan page ("Ventra Control(F6)" on the Advanced frame and on the
// one-page view): the screen's tooltip box under the pointer, shown only where it fits whole on the screen.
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

// Where the box goes for the pointer at (x, y), screen pixels: at (x, y + below), `height` tall (the text
// may need more than the design height). False when its far corner would leave the screen.
bool PlaceVentraTooltip(int32_t x, int32_t y, int32_t height, int32_t screen_width, int32_t screen_height,
                        const ScreenGeometry& geometry, TooltipPlace* place);

// The pointer came over a fan page button: the box with its text at the pointer, when it fits. True when
// it is shown.
bool ShowVentraTooltip(gui::CGuiContext& gui, const ScreenGeometry& geometry);
// The pointer left it: the box goes behind the screen again.
void HideVentraTooltip(gui::CGuiContext& gui);

}  // namespace frontend
