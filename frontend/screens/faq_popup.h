// The FAQ popup of the tool buttons (the Advanced frame's bottom bar and the one-page view's header): the FAQ
// emblem beside the line that sends the user to the FAQ page, in an accent frame. It stays hidden until its
// button shows it.
#pragma once
#include <cstdint>

#include "frontend/geometry.h"
#include "gui/toolkit/core/widget.h"
#include "gui/toolkit/render/image.h"
#include "gui/toolkit/text/text_label.h"

namespace frontend {

// The popup's size, design pixels.
inline constexpr int32_t kFaqPopupWidth = 300, kFaqPopupHeight = 100;

struct FaqPopup {
  gui::CWidget* popup = nullptr;    // owned by its parent widget
  gui::CTextLabel* text = nullptr;  // the line, for a change of language
};

// Builds the popup at (x, y) of `parent`, design pixels, with `emblem` (may be null: no picture) and the
// line in the session's language.
FaqPopup BuildFaqPopup(gui::CWidget* parent, const ScreenGeometry& geometry, int32_t x, int32_t y,
                       gui::CImage* emblem);

}  // namespace frontend
