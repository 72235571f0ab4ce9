// The steps that the exit actions and the Save & reset dialog share.
#pragma once
#include "frontend/screens/change_log.h"

namespace frontend {

// Saves every setting; false, after telling the user, when the save was stopped or a write failed.
bool SaveSettings();
// Saves, records `log` (when it has lines) and ends the session with a reset; false when the save failed,
// and then nothing is recorded and the session goes on.
bool SaveAndReset(const ChangeLog& log);
bool SaveAndResetNow();
void RunSaveAndResetSteps();

}  // namespace frontend
