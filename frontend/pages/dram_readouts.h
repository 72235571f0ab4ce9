// The live readouts beside a memory timing or voltage question of the overclocking forms: boxes between the
// prompt and the value, read again at every tick of the page. The board tells of each question how many
// values it has (its kind n): n + 1 boxes for n up to 3, one wide box for more (a voltage among them); the
// prompt narrows to leave the boxes their room.
#pragma once
#include <cstdint>

#include "engine/data/setup_data.h"

namespace frontend::pages {

// The most boxes a row holds: n + 1 for n = 3.
inline constexpr uint8_t kMostReadouts = 4;

struct ReadoutPlan {
  uint16_t key = 0;   // the question's prompt string id, by which the readouts know it
  uint8_t kind = 0;   // n, as the board reported it
  uint8_t count = 0;  // 0: no readouts
  // Per box: its set and what it asks the board for (the box's index, or n for a single wide box).
  uint32_t box_keys[kMostReadouts] = {};
  uint8_t selectors[kMostReadouts] = {};
};

// The boxes of a question of kind n.
ReadoutPlan ReadoutPlanOf(uint8_t kind);
// The prompt's set once the boxes of kind n take their room: a one-of's prompt and a plain caption prompt
// narrow by n; any other prompt keeps its set.
uint32_t AdjustPromptKeyByReadoutCount(uint32_t prompt_key, uint8_t kind);

// What readouts the question of form `form_id` gets (count 0 for none).
ReadoutPlan PlanReadouts(uint16_t form_id, const engine::SetupControlRecord& question);

}  // namespace frontend::pages
