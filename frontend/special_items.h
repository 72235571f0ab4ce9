// Special items of the graphical front end (engine/forms/special_controls.h says which questions are
// special).
#pragma once
#include <cstdint>

#include "engine/data/setup_data.h"
#include "engine/forms/special_controls.h"

namespace frontend {

using engine::forms::GetSpecialControlIndex;
using engine::forms::kListTemplate;
using engine::forms::kNotSpecial;

// A list question whose elements are the top forms of the form sets that other drivers publish.
bool IsFormsetListTemplate(const engine::SetupControlRecord& question);

using engine::forms::IsPolledBoardAction;

// Runs a special item: boots the boot item it names (after the Save & reset question instead, while a
// change waits for a reset) or runs the board action of its index. True when it was handled, so that the
// caller does nothing more with it.
bool ActivateSpecialItem(const engine::SetupControlRecord& question);

}  // namespace frontend
