/*
 * Starts from the identity and finds both modes in one pass; the map changes only when both exist
 * and differ.
 */
#include "refboard/display/mode_map.h"

namespace board {

ModeMap::ModeMap(std::span<const Resolution> modes) {
  for (uint32_t i = 0; i < kMaxModes; i++) map_[i] = i;
  size_t count = modes.size() < kMaxModes ? modes.size() : kMaxModes;
  size_t first_wide = count, first_design = count;
  for (size_t i = 0; i < count; i++) {
    if (first_wide == count && modes[i].width == kDesignResolution.width) first_wide = i;
    if (first_design == count && modes[i] == kDesignResolution) first_design = i;
  }
  if (first_wide == count || first_design == count || first_wide == first_design) return;
  // With 1024 x 600 at 0 and 1024 x 768 at 2, map_[0] becomes 2 and map_[2] becomes 0.
  map_[first_wide] = uint32_t(first_design);
  map_[first_design] = uint32_t(first_wide);
  swapped_[0] = uint32_t(first_wide);
  swapped_[1] = uint32_t(first_design);
  identity_ = false;
}

}  // namespace board
