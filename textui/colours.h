// The text screen's colour attributes: the foreground in the low nibble, the background in the high one. The
// controls start from these and let the board's colour hook change them.
#pragma once
#include <cstdint>

namespace textui::colour {

// Foregrounds.
inline constexpr uint8_t kBlack = 0x00, kBlue = 0x01, kLightGrey = 0x07, kDarkGrey = 0x08, kYellow = 0x0E,
                         kWhite = 0x0F;
// Backgrounds, already in the high nibble.
inline constexpr uint8_t kOnBlack = 0x00, kOnBlue = 0x10, kOnLightGrey = 0x70;

}  // namespace textui::colour
