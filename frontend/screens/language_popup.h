// The language popup of the tool buttons (the Advanced frame's and the one-page view's): a list of every
// language of the platform by its display name, hung under the button, the current one selected. The choice
// goes through the variable cache, which writes the platform language at once.
#pragma once

namespace gui {
class CWidget;
}

namespace frontend {

// Shows the popup under `button` (at its left edge, 3 pixels below it; at the screen's corner without one).
// True when a language was chosen and stored: the caller then shows its texts in the new language. False
// without a choice (one language or none), on Esc, or when the cache refuses it.
bool ShowLanguagePopup(const gui::CWidget* button);

}  // namespace frontend
