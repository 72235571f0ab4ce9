#include "frontend/pages/dram_readouts.h"

#include "engine/forms/forms.h"

namespace frontend::pages {
namespace {

// The forms whose memory questions carry readouts: the board's overclocking tab and the memory timing form.
constexpr uint16_t kReadoutForms[] = {10009, 10403};

}  // namespace

ReadoutPlan PlanReadouts(uint16_t form_id, const engine::SetupControlRecord& q) {
  ReadoutPlan plan;
  bool on_form = false;
  for (uint16_t form : kReadoutForms) on_form |= form == form_id;
  auto type = engine::forms::ControlType(q.control_type & engine::forms::kControlTypeMask);
  if (!on_form || (type != engine::forms::ControlType::OneOf && type != engine::forms::ControlType::String))
    return plan;
  uint16_t key =
      q.prompt_string ? q.prompt_string : engine::forms::GetPromptToken(engine::forms::QuestionOpcode(&q));
  board::DramItemKind kind = board::DramItemKind::kNone;
  if (!key || !board::IsDramTimingItem(key, &kind)) return plan;
  plan.key = key;
  if (kind == board::DramItemKind::kVoltage) {
    plan.count = 1;
    plan.types[0] = board::DramTextType::kVoltage;
  } else {
    plan.count = 2;
    plan.types[0] = board::DramTextType::kChannelA;
    plan.types[1] = board::DramTextType::kChannelB;
  }
  return plan;
}

}  // namespace frontend::pages
