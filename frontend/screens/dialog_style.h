// The look that every popup of the front end shares: a dimmed screen, one dark band across it, white text,
// and buttons and lists in the accent colour.
#pragma once
#include <cstdint>

#include "gui/toolkit/control/control_container.h"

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

// The one look of the front end's push buttons, face aside: centred white text and frame, the accent fill
// when focused. Focused text is dark on the bright fill, where white would be hard to read. The tables take
// it as a run of a set (ButtonLook of popup_sets.h). A fill
// of 1 (no alpha) is no fill: the frame alone shows the button until it is focused.
struct LookRow {
  uint32_t code, value;
};
inline constexpr uint32_t kCaptionVerticalAlign = 328, kNoFill = 1;
inline constexpr LookRow kButtonLook[] = {
    {gui::attribute::kTextAlignment, 1},
    {kCaptionVerticalAlign, 1},
    {gui::attribute::kTextColour, kWhite},
    {gui::attribute::kHoverText, kAccent},
    {gui::attribute::kFocusedText, kOnAccent},
    {gui::attribute::kHoverFocusedText, kOnAccent},
    {gui::attribute::kDisabledText, kDisabled},
    {gui::attribute::kFill, 1},
    {gui::attribute::kBorder, 1},
    {gui::attribute::kShadow, 1},
    {gui::attribute::kFirstBorderColour + 0, kWhite},
    {gui::attribute::kFirstBorderColour + 1, kAccentFill},
    {gui::attribute::kFirstBorderColour + 2, kDisabled},
    {gui::attribute::kFirstBorderColour + 3, kAccentFill},
    {gui::attribute::kFirstBorderColour + 4, kAccentFill},
    {gui::attribute::kFirstFillColour + 0, kNoFill},
    {gui::attribute::kFirstFillColour + 1, kAccentFill},
    {gui::attribute::kFirstFillColour + 2, kNoFill},
    {gui::attribute::kFirstFillColour + 3, kNoFill},
    {gui::attribute::kFirstFillColour + 4, kAccentFill},
};
inline constexpr size_t kButtonLookRows = sizeof(kButtonLook) / sizeof(kButtonLook[0]);

}  // namespace frontend::style
