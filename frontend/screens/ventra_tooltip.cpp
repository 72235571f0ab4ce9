#include "frontend/screens/ventra_tooltip.h"

#include <algorithm>

#include "engine/core/debug_print.h"
#include "frontend/tree/item_model.h"
#include "gui/toolkit/render/compositor.h"
#include "gui/toolkit/text/label_box.h"
#include "resources/string_ids.h"

namespace frontend {

bool PlaceVentraTooltip(int32_t x, int32_t y, int32_t height, int32_t screen_width, int32_t screen_height,
                        const ScreenGeometry& geometry, TooltipPlace* place, TooltipEdge edge) {
  int32_t w = geometry.X(kVentraTooltipWidth), below = geometry.Y(kVentraTooltipBelow);
  int32_t h = std::max(height, geometry.Y(kVentraTooltipHeight));
  if (x + w >= screen_width && edge == TooltipEdge::kSlide)
    x = screen_width - geometry.X(kTooltipSlideMargin);
  // The far corner must be a point of the screen; near the right or bottom edge the box stays away.
  if (x < 0 || y < 0 || x + w >= screen_width || y + below + h >= screen_height) return false;
  *place = {x, y + below, w, h};
  return true;
}

bool ShowVentraTooltip(gui::CGuiContext& gui, const ScreenGeometry& geometry) {
  bool shown = ShowButtonTooltip(gui, geometry, uint16_t(StringId::PimVentraTooltip), TooltipEdge::kHide);
  if (shown)
    engine::DebugLog("Setup: fan page tooltip shown at %d,%d\n", int(gui.compositor().tooltip()->left()),
                     int(gui.compositor().tooltip()->top()));
  return shown;
}

bool ShowButtonTooltip(gui::CGuiContext& gui, const ScreenGeometry& geometry, uint16_t text,
                       TooltipEdge edge) {
  gui::CWidget* tip = gui.compositor().tooltip();
  gui::CWidget* screen = gui.compositor().root();
  if (!tip || !screen || !tip->container() || !tip->container()->IsKind(gui::CLabelBox::kKind)) return false;
  auto* box = static_cast<gui::CLabelBox*>(tip->container());
  // The box takes the design width first, so that the text wraps to it and its height is known.
  tip->SetWidth(geometry.X(kVentraTooltipWidth));
  box->SetText(ProgramString(text));
  TooltipPlace place;
  if (!PlaceVentraTooltip(gui.application().PointerX(), gui.application().PointerY(), tip->height(),
                          screen->width(), screen->height(), geometry, &place, edge)) {
    HideButtonTooltip(gui);
    return false;
  }
  tip->SetPosition(place.x, place.y);
  tip->SetSize(place.width, place.height);
  tip->SetVisible(true);
  tip->BringToFront();
  engine::DebugLog("Setup: tooltip %d shown at %d,%d\n", int(text), int(place.x), int(place.y));
  return true;
}

void HideButtonTooltip(gui::CGuiContext& gui) {
  gui::CWidget* tip = gui.compositor().tooltip();
  if (!tip || !tip->visible()) return;
  tip->SetVisible(false);
  tip->SendToBack();
  engine::DebugLog("Setup: tooltip hidden\n");
}

void HideVentraTooltip(gui::CGuiContext& gui) {
  gui::CWidget* tip = gui.compositor().tooltip();
  if (!tip || !tip->visible()) return;
  HideButtonTooltip(gui);
  engine::DebugLog("Setup: fan page tooltip hidden\n");
}

}  // namespace frontend
