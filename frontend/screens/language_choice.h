// The language list of the tool buttons (the Advanced frame's and the one-page view's): every language of
// the platform by its display name, the current one selected; the choice goes through the variable cache,
// which writes the platform language at once.
#pragma once
#include <string_view>

namespace frontend {

// Shows the list under `title`. True when a language was chosen and stored; the caller then shows its texts
// in the new language. False without a choice (one language or none), on Esc, or when the cache refuses it.
bool ChooseSetupLanguage(std::u16string_view title);

}  // namespace frontend
