// The board's boot checks before the setup-key wait, and the CMOS failure flag that they clear.
#pragma once

namespace boot {

// Without the board's boot-check interface nothing happens; with it the check runs (in the fast flow only
// when "Setup" allows it) and, when the validator agrees and a check is due, its query may ask for setup.
void RunBootChecks();

}  // namespace boot
