// The look that every popup of the front end shares: a dimmed screen, one dark band across it, white text,
// and buttons and lists in the accent colour.
#pragma once
#include <cstdint>

namespace frontend {
class AttributeList;
}  // namespace frontend

namespace frontend::style {

inline constexpr uint32_t kWhite = 0xFFFFFFFF, kAccent = 0xFF1CECFE, kAccentFill = 0xCC1CECFE,
                          kHoverFill = 0x331CECFE, kDisabled = 0xFF727271, kBand = 0xFF2B2C2D,
                          kRule = 0xFF777777, kGreyText = 0xFF9FA0A0, kFieldBorder = 0xFF727271,
                          kFieldFill = 0xFF1A1B1C, kFieldFocusedFill = 0xFF20343A, kOnAccent = 0xFF0E1A1C;
// Black at 70 of 255 over the whole screen.
inline constexpr uint32_t kBackdrop = 0x46000000;
// A fill colour of 0 would keep the previous look's, so "no fill" is the faintest one.
inline constexpr uint32_t kClearFill = 0x01000000;
// The option lists' row looks: normal, focused, disabled, hover, hover-focused text and background pairs
// as the list's item colours read them.
inline constexpr uint32_t kListLooks[6] = {kWhite, 0, kWhite, 0x991CECFE, kWhite, 0x661CECFE};

inline constexpr int32_t kFieldTextLeft = 5;
inline constexpr int32_t kTitleFont = 18, kTextFont = 14, kButtonFont = 14, kListFont = 14;

// The popups' push buttons: white text and frame, the accent fill when focused.
void AddButtonLook(AttributeList& list);

}  // namespace frontend::style
