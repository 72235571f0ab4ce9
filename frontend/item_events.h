// What follows a change the user made to a setup question, once its new value is in the variable cache.
#pragma once
#include "engine/data/setup_data.h"

namespace frontend {

// A one-of, checkbox, number, ordered list or string that takes effect only after a reset makes the session
// end in one. References, dates and times never ask for it.
void AfterQuestionChanged(const engine::SetupControlRecord& question);

}  // namespace frontend
