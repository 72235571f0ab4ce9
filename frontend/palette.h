// The front end's one dark style: the frame's bands, panels and text colours, which the full-screen pages
// share so that they look like the rest of setup.
#pragma once
#include <cstdint>

namespace frontend::palette {

inline constexpr uint32_t kBackdrop = 0xFF0F1318, kBand = 0xFF17202A, kTabBar = 0xFF1C2631,
                          kTabSelected = 0xFF2E6DB4, kPanel = 0xFF151B22, kHelpPanel = 0xFF19212B,
                          kText = 0xFFE6ECF2, kDimText = 0xFF98A6B4, kAccent = 0xFF5FA8F0,
                          kFocusedRow = 0xFF24384F;
// A hardware reading outside its normal range.
inline constexpr uint32_t kWarning = 0xFFF0A040;

}  // namespace frontend::palette
