// The action numbers into which the key map (hook 7) and the pointer map (hook 31) turn input. The values are
// shared with the graphical toolkit and the boot flow's key map. A drag is a pointer action with the left
// button held.
#pragma once
#include <cstdint>

namespace textui::action {
inline constexpr uint32_t kNone = 0, kLeft = 1, kRight = 2, kUp = 3, kDown = 4, kPageUp = 5, kPageDown = 6,
                          kTab = 7, kShiftTab = 8, kEnter = 9, kPlus = 10, kMinus = 11, kBackspace = 12,
                          kEscape = 13, kLetter = 14, kDigit = 15, kScrollUp = 16, kScrollDown = 17,
                          kHome = 18, kEnd = 19, kClick = 20, kDrag = 21, kPointerOther = 22;
}  // namespace textui::action
