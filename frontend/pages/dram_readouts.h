// The live readouts beside a memory timing or voltage question of the overclocking forms: one box per
// memory channel for a timing, one for a voltage, read again at every tick of the page.
#pragma once
#include <cstdint>
#include <string>

#include "engine/data/setup_data.h"
#include "frontend/board/dram_timing.h"

namespace frontend::pages {

inline constexpr uint8_t kMostReadouts = 2;

struct ReadoutPlan {
  uint16_t key = 0;   // the question's prompt string id, by which the readouts know it
  uint8_t count = 0;  // 0: no readouts
  board::DramTextType types[kMostReadouts] = {};
};

// What readouts the question of form `form_id` gets (count 0 for none).
ReadoutPlan PlanReadouts(uint16_t form_id, const engine::SetupControlRecord& question);

}  // namespace frontend::pages
