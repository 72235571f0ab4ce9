// The widget of a static screen's node: a text label or a plain panel, placed and coloured by its layout row
// (design units, scaled to the screen).
#pragma once
#include <string>
#include <string_view>

#include "frontend/geometry.h"
#include "frontend/page_nodes.h"
#include "gui/toolkit/text/text_label.h"

namespace frontend {

gui::CWidget* BuildStaticWidget(PageItemNode& node, gui::CWidget* parent, std::u16string_view text,
                                const ScreenGeometry& geometry);
// A text label on `parent`, left-aligned and centred vertically, placed and sized in design units.
gui::CTextLabel* AddLabel(gui::CWidget* parent, const ScreenGeometry& geometry, int32_t x, int32_t y,
                          int32_t width, int32_t height, int32_t font_size, uint32_t colour,
                          std::u16string_view text);
// A string of the program's own package in the current language; empty when there is none.
std::u16string OwnString(uint16_t id);

}  // namespace frontend
