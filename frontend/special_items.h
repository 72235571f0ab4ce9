// Special items: questions that stand for an action of the board rather than a value. A question is special
// when the variable of the condition that encloses it has the GUID of one of the setup data's special
// records; the condition's compared value is the item's index (a boot item, a board action ...).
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

// An action whose board-action index asks that its driver hear it at every refresh of its row (the
// hardware monitor's readings).
bool IsPolledBoardAction(const engine::SetupControlRecord& question);

// Runs a special item: boots the boot item it names (after the Save & reset question instead, while a
// change waits for a reset) or runs the board action of its index. True when it was handled, so that the
// caller does nothing more with it.
bool ActivateSpecialItem(const engine::SetupControlRecord& question);

}  // namespace frontend
