/*
 * Keeps one walk record for the frame, which tab choices and page steps update.
 */
#include "frontend/my_favorite_tab.h"

#include "frontend/board/favorites.h"

namespace frontend {
namespace {

FavoriteWalk g_walk;

// The depth is a byte: a walk that long stays at its deepest.
constexpr uint8_t kDeepest = 0xFF;

}  // namespace

const FavoriteWalk& CurrentFavoriteWalk() { return g_walk; }

void ResetFavoriteWalk() { g_walk = {}; }

bool ChooseFavoriteTab(uint16_t form_id) {
  g_walk.on_tab = form_id == kMyFavoriteForm;
  if (!g_walk.on_tab) return false;
  board::FavoriteList& favorites = board::Favorites();
  if (!favorites.changed) return false;
  // Cleared only when the tab is chosen, so a change made under another tab waits until then and
  // is reported once.
  favorites.changed = false;
  g_walk.depth = 0;
  return true;
}

bool StepFavoriteWalk(FavoriteWalkStep step) {
  if (!g_walk.on_tab) return false;
  if (step == FavoriteWalkStep::Forward) {
    if (g_walk.depth < kDeepest) g_walk.depth++;
    return false;
  }
  // Back from depth 2 gives 1 and false, from 1 gives 0 and true; at 0 the first test prevents
  // wrapping to 255.
  return g_walk.depth > 0 && --g_walk.depth == 0;
}

}  // namespace frontend
