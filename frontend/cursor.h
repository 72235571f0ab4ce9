// The pointer cursor: the image package's arrow (or an arrow drawn once per session when the package has
// none), shown by an icon control on top of the screen.
#pragma once
#include "gui/toolkit/core/widget.h"

namespace frontend {

// Builds the cursor under the screen root and returns its widget.
gui::CWidget* BuildCursor(gui::CWidget* screen_root);

}  // namespace frontend
