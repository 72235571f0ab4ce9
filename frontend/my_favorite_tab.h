// The walk that begins at the My Favorite tab: its rows are questions of other forms, and a link among them
// leads into pages that belong under other tabs. While the walk lasts, those pages are shown as reached from
// My Favorite: their form path starts at the tab and names only the pages walked through, and the way back
// from the first of them leads to the tab's page, not to the page's own parent.
#pragma once
#include <cstdint>

namespace frontend {

// The board's form whose page is the My Favorite tab.
inline constexpr uint16_t kMyFavoriteForm = 10003;

// How a page of the frame is reached from the one shown: through a link, or on the way back.
enum class FavoriteWalkStep : uint8_t { Forward, Back };

struct FavoriteWalk {
  bool on_tab = false;  // the My Favorite tab is the one chosen
  uint8_t depth = 0;    // pages walked from the tab's own page
};

// The walk of the session's frame.
const FavoriteWalk& CurrentFavoriteWalk();
// A new frame: no walk, at the tab's own page.
void ResetFavoriteWalk();
// A tab was chosen (the tab of `form_id`): the walk goes on under the My Favorite tab (its page, or the page
// last shown under it, keeps its depth) and rests under any other. True when the favourites changed since the
// tab's page was last built: the walk starts again at that page, which is built anew.
bool ChooseFavoriteTab(uint16_t form_id);
// A page opens in the frame through a link (Forward) or on the way back (Back): under the My Favorite tab the
// depth follows it. True when the way back leads to the tab's own page (it left the walk's first page).
bool StepFavoriteWalk(FavoriteWalkStep step);

}  // namespace frontend
