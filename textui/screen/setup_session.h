// One session of the text setup screen: its loop reads keys and the 0.1 s ticks, applies the form sets that
// drivers changed meanwhile, and draws, until the user leaves through an exit command (or Esc on the top
// page and yes). It runs where the graphical front end cannot: without a graphics output, or when the board
// chooses text mode.
#pragma once
#include <cstdint>

#include "textui/screen/screen_app.h"

namespace textui {

// The parsed forms and the caches must be loaded; the caller releases them afterwards.
ScreenOutcome RunTextSetupScreen(uint32_t first_page);

}  // namespace textui
