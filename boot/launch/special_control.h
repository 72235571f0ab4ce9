// The special controls of the text setup screen: a link whose special record runs a function (boots a boot
// item, runs a board action, picks the legacy group or the drive the following questions show, hands the
// index to the question's driver, lists or repairs a health controller) or boots a firmware file or a file
// of the file systems. The submenu control asks here first when it is activated.
#pragma once
#include "engine/data/setup_data.h"

namespace boot {

// True when the control was special and its function took the activation; false lets the link go to its
// page (an ordinary question, or a function that only prepares the page).
bool RunSpecialControl(const engine::SetupControlRecord& control);

}  // namespace boot
