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
// The same for element `index` of a list question: what that element's own question would do.
bool RunSpecialElement(const engine::SetupControlRecord& control, uint16_t index);

// The pieces that the graphical screen shares with it.
// A boot flow whose entry answers "unsupported" keeps the machine in setup: nothing is started from setup.
bool BootingBlocked();
// The functions that only prepare what the link's page shows or hand the index on: the driver hears the
// index, the legacy group or the drive is chosen, the health lists are filled. Always false: the link still
// opens its page. Any other function does nothing here.
bool RunPreparingFunction(const engine::SetupControlRecord& control,
                          const engine::SpecialControlRecord& record, uint16_t index);
// Starts the record's firmware file, else the first of its '|'-separated paths that starts; true when one
// did. `before_path` (when given) runs before each path is tried.
struct BeforePath {
  void (*run)(void* context) = nullptr;
  void* context = nullptr;
};
bool LaunchSpecialFile(const engine::SpecialControlRecord& record, BeforePath before_path = {});

}  // namespace boot
