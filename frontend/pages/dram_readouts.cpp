#include "frontend/pages/dram_readouts.h"

#include <algorithm>

#include "engine/forms/forms.h"
#include "frontend/board/dram_timing.h"
#include "frontend/pages/question_map.h"

namespace frontend::pages {
namespace {

// The forms whose memory questions carry readouts: the board's overclocking tab and the memory timing form.
constexpr uint16_t kReadoutForms[] = {10009, 10403};
// The kinds up to which each value has a box of its own; the kind of a voltage.
constexpr uint8_t kMostBoxedKind = kMostReadouts - 1, kVoltageKind = 255;

// The step of a prompt set for kind n: 0 to 3, and 4 for every larger kind.
size_t NarrowingOf(uint8_t kind) { return std::min<size_t>(kind, std::size(set_key::kReadoutPrompts) - 1); }

}  // namespace

ReadoutPlan ReadoutPlanOf(uint8_t kind) {
  ReadoutPlan plan;
  plan.kind = kind;
  if (kind <= kMostBoxedKind) {
    plan.count = uint8_t(kind + 1);
    for (uint8_t k = 0; k < plan.count; k++) {
      plan.box_keys[k] = set_key::kReadoutBoxes[k];
      plan.selectors[k] = k;
    }
    return plan;
  }
  plan.count = 1;
  plan.box_keys[0] = kind == kVoltageKind ? set_key::kReadoutVoltage : set_key::kReadoutWide;
  plan.selectors[0] = kind;
  return plan;
}

uint32_t AdjustPromptKeyByReadoutCount(uint32_t prompt_key, uint8_t kind) {
  if (prompt_key == set_key::kOneOfPrompt) return set_key::kReadoutOneOfPrompts[NarrowingOf(kind)];
  if (prompt_key == set_key::kPrompt) return set_key::kReadoutPrompts[NarrowingOf(kind)];
  return prompt_key;
}

ReadoutPlan PlanReadouts(uint16_t form_id, const engine::SetupControlRecord& q) {
  bool on_form =
      std::find(std::begin(kReadoutForms), std::end(kReadoutForms), form_id) != std::end(kReadoutForms);
  auto type = engine::forms::ControlType(q.control_type & engine::forms::kControlTypeMask);
  if (!on_form || (type != engine::forms::ControlType::OneOf && type != engine::forms::ControlType::String))
    return {};
  uint16_t key =
      q.prompt_string ? q.prompt_string : engine::forms::GetPromptToken(engine::forms::QuestionOpcode(&q));
  board::DramItemKind kind = board::DramItemKind::kNone;
  if (!key || !board::IsDramTimingItem(key, &kind)) return {};
  ReadoutPlan plan = ReadoutPlanOf(uint8_t(kind));
  plan.key = key;
  return plan;
}

}  // namespace frontend::pages
