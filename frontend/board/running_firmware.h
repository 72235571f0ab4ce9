// The firmware that this setup program belongs to: the board's model, its version in two parts (shown
// together, "4801") and its build date. The board's own modules describe the running firmware by the same
// constants, so that every screen names one version.
#pragma once

namespace frontend::board {

inline constexpr char kRunningModel[] = "K770T-LYNXES";
inline constexpr char kRunningVersionMajor[] = "48", kRunningVersionMinor[] = "01";
inline constexpr char kRunningDate[] = "04/25/2019";

}  // namespace frontend::board
