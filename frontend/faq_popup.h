// The Advanced frame's FAQ popup: the FAQ emblem beside the line that sends the user to the FAQ page, on a
// light card over the "Search on FAQ" button's corner of the screen. Its own table, built once per frame and
// shown while the pointer is on the button (or after a click on it).
#pragma once
#include <cstdint>
#include <memory>

#include "frontend/geometry.h"
#include "frontend/tree/item_tree.h"

namespace frontend::faq_popup {

// Row ids of the popup's nodes: its frame, the card behind it, the panel with the emblem and the line.
enum Row : uint32_t { kRoot = 28719, kCard = 28720, kPanel = 28721, kEmblem = 28722, kText = 28723 };

std::unique_ptr<GuiItemNode> BuildFaqPopup(const ScreenGeometry& geometry, void* context);

}  // namespace frontend::faq_popup
