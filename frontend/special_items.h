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

// Runs a special item: boots the boot item it names, runs the board action of its index, or starts the
// firmware file or file path of its record (a WARNING box when none started); nothing starts while a change
// waits for a reset (the Save & reset question comes instead). True when it was handled, so that the caller
// does nothing more with it. The functions that only prepare a link's page (the driver hears the index, the
// legacy group or drive is chosen, the health lists are filled) run and answer false: the page opens.
bool ActivateSpecialItem(const engine::SetupControlRecord& question);
// The same for element `index` of a list question, whose special record is `special`: what that element's
// own question would do.
bool ActivateSpecialElement(const engine::SetupControlRecord& question,
                            const engine::SpecialControlRecord& special, uint16_t index);

}  // namespace frontend
