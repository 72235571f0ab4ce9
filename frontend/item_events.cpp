/*
 * Decides whether an edited question makes the session end in a reset.
 */
#include "frontend/item_events.h"

#include "engine/forms/forms.h"
#include "frontend/launch.h"

namespace frontend {
namespace {

using engine::forms::ControlType;

bool TakesEffectAtReset(ControlType type) {
  switch (type) {
    case ControlType::OneOf:
    case ControlType::CheckBox:
    case ControlType::Numeric:
    case ControlType::OrderedList:
    case ControlType::String:
      return true;
    default:
      return false;
  }
}

}  // namespace

void AfterQuestionChanged(const engine::SetupControlRecord& question) {
  // Bits outside the mask are dropped first, since with them the cast value could match no case
  // and the reset request would be lost.
  auto type = ControlType(question.control_type & engine::forms::kControlTypeMask);
  if ((question.flags & engine::control_flag::kResetRequired) && TakesEffectAtReset(type)) SetResetRequired();
}

}  // namespace frontend
