// The rows every popup's table is written with: the frame's screen, backdrop and band, the white captions
// and the buttons of the popups' shared look (dialog_style.h), as attribute sets.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "frontend/geometry.h"
#include "frontend/screens/dialog_style.h"
#include "frontend/tree/layout_table.h"
#include "gui/toolkit/control/control_container.h"

namespace frontend::style {

// The front end's text face, named by the popups' captions and buttons.
inline constexpr efi::Guid kTextFace = efi::MakeGuid("10131007-9EDD-469F-A07A-6D875C1FF85F");

// The attribute sets of a popup's table are written as runs of rows joined into one table.
template <size_t... N>
constexpr auto Join(const std::array<AttributeSetRow, N>&... runs) {
  std::array<AttributeSetRow, (N + ...)> table{};
  size_t at = 0;
  ((std::copy(runs.begin(), runs.end(), table.begin() + at), at += N), ...);
  return table;
}
template <typename... Rows>
constexpr std::array<AttributeSetRow, sizeof...(Rows)> Run(Rows... rows) {
  return {rows...};
}

// Attribute codes of the popups' sets that the control headers leave unnamed.
namespace code {
inline constexpr uint32_t kLeft = gui::attribute::kLeft, kTop = gui::attribute::kTop,
                          kWidth = gui::attribute::kWidth, kHeight = gui::attribute::kHeight,
                          kText = gui::attribute::kTextColour, kBackground = gui::attribute::kBackground,
                          kFont = gui::attribute::kFontGuid, kFontSize = gui::attribute::kFontSize,
                          kAlign = gui::attribute::kTextAlignment,
                          kFocusedText = gui::attribute::kFocusedText,
                          kDisabledText = gui::attribute::kDisabledText,
                          kHoverText = gui::attribute::kHoverText,
                          kHoverFocusedText = gui::attribute::kHoverFocusedText,
                          kMarginX = gui::attribute::kHorizontalMargin,
                          kMarginY = gui::attribute::kVerticalMargin, kAlpha = gui::attribute::kAlpha,
                          kAutoHeight = gui::attribute::kAutoHeight, kFill = gui::attribute::kFill,
                          kBorder = gui::attribute::kBorder, kShadow = gui::attribute::kShadow,
                          kBorderColours = gui::attribute::kFirstBorderColour,
                          kFillColours = gui::attribute::kFirstFillColour, kVerticalAlign = 328,
                          kEditTextLeft = 333, kNavigation = 353;
}  // namespace code

// The popup frame's first rows: the whole screen, a black picture at alpha 70 over it, and the band.
inline constexpr uint32_t kBackdropAlpha = 70, kBackdropColour = 0xFF000000;
constexpr std::array<AttributeSetRow, 5> ScreenSet(uint32_t key, int32_t height = int32_t(kDesignHeight)) {
  return Run(Attr(key, code::kLeft, 0), Attr(key, code::kTop, 0), Attr(key, code::kWidth, kDesignWidth),
             Attr(key, code::kHeight, uint32_t(height)), EndSet(key));
}
constexpr std::array<AttributeSetRow, 7> BackdropSet(uint32_t key) {
  return Run(Attr(key, code::kLeft, 0), Attr(key, code::kTop, 0), Attr(key, code::kWidth, kDesignWidth),
             Attr(key, code::kHeight, kDesignHeight), Attr(key, code::kBackground, kBackdropColour),
             Attr(key, code::kAlpha, kBackdropAlpha), EndSet(key));
}
constexpr std::array<AttributeSetRow, 6> BandSet(uint32_t key, int32_t top, int32_t height) {
  return Run(Attr(key, code::kLeft, 0), Attr(key, code::kTop, uint32_t(top)),
             Attr(key, code::kWidth, kDesignWidth), Attr(key, code::kHeight, uint32_t(height)),
             Attr(key, code::kBackground, kBand), EndSet(key));
}
// A white caption of the popups' face at a size, growing with its text.
constexpr std::array<AttributeSetRow, 8> TextSet(uint32_t key, int32_t left, int32_t top, int32_t width,
                                                 int32_t font_size) {
  return Run(Attr(key, code::kLeft, uint32_t(left)), Attr(key, code::kTop, uint32_t(top)),
             Attr(key, code::kWidth, uint32_t(width)), Attr(key, code::kAutoHeight, 1),
             Attr(key, code::kFontSize, uint32_t(font_size)), AttrGuid(key, code::kFont, kTextFace),
             Attr(key, code::kText, kWhite), EndSet(key));
}
// A push button of the popups' look at a place: centred white text and frame, the accent fill when focused.
// Focused text is dark on the bright fill, where white would be hard to read.
constexpr std::array<AttributeSetRow, 27> ButtonSet(uint32_t key, int32_t left, int32_t top, int32_t width,
                                                    int32_t height, int32_t font_size = kButtonFont) {
  return Run(Attr(key, code::kLeft, uint32_t(left)), Attr(key, code::kTop, uint32_t(top)),
             Attr(key, code::kWidth, uint32_t(width)), Attr(key, code::kHeight, uint32_t(height)),
             Attr(key, code::kFontSize, uint32_t(font_size)), AttrGuid(key, code::kFont, kTextFace),
             Attr(key, code::kAlign, 1), Attr(key, code::kVerticalAlign, 1), Attr(key, code::kText, kWhite),
             Attr(key, code::kHoverText, kAccent), Attr(key, code::kFocusedText, kOnAccent),
             Attr(key, code::kHoverFocusedText, kOnAccent), Attr(key, code::kDisabledText, kDisabled),
             Attr(key, code::kFill, 1), Attr(key, code::kBorder, 1),
             Attr(key, code::kBorderColours + 0, kWhite), Attr(key, code::kBorderColours + 1, kAccentFill),
             Attr(key, code::kBorderColours + 2, kDisabled), Attr(key, code::kBorderColours + 3, kAccentFill),
             Attr(key, code::kBorderColours + 4, kAccentFill), Attr(key, code::kFillColours + 0, kClearFill),
             Attr(key, code::kFillColours + 1, kAccentFill), Attr(key, code::kFillColours + 2, kClearFill),
             Attr(key, code::kFillColours + 3, kHoverFill), Attr(key, code::kFillColours + 4, kAccentFill),
             Attr(key, code::kShadow, 0), EndSet(key));
}

// A text field of the popups: white text in a framed box that lights in the accent colour when focused.
inline constexpr uint32_t kEditVerticalAlign = 312;
constexpr std::array<AttributeSetRow, 22> FieldSet(uint32_t key, int32_t width, int32_t height,
                                                   int32_t margin, int32_t font_size) {
  return Run(
      Attr(key, code::kMarginX, uint32_t(margin)), Attr(key, code::kMarginY, uint32_t(margin)),
      Attr(key, code::kFontSize, uint32_t(font_size)), AttrGuid(key, code::kFont, kTextFace),
      Attr(key, code::kWidth, uint32_t(width)), Attr(key, code::kHeight, uint32_t(height)),
      Attr(key, code::kEditTextLeft, 5), Attr(key, kEditVerticalAlign, 1), Attr(key, code::kText, kWhite),
      Attr(key, code::kFocusedText, kAccent), Attr(key, code::kDisabledText, kDisabled),
      Attr(key, code::kBorder, 1), Attr(key, code::kBorderColours + 0, kFieldBorder),
      Attr(key, code::kBorderColours + 1, kAccentFill), Attr(key, code::kBorderColours + 2, kDisabled),
      Attr(key, code::kBorderColours + 3, kAccentFill), Attr(key, code::kBorderColours + 4, kAccentFill),
      Attr(key, code::kFillColours + 0, kFieldFill), Attr(key, code::kFillColours + 1, kFieldFocusedFill),
      Attr(key, code::kFillColours + 3, kFieldFill), Attr(key, code::kFillColours + 4, kFieldFocusedFill),
      EndSet(key));
}
// A set placed at a point, the rest of its rows from `rest` (whose own place, if any, comes later and wins).
template <size_t N>
constexpr std::array<AttributeSetRow, N + 2> Placed(int32_t left, int32_t top,
                                                    const std::array<AttributeSetRow, N>& rest) {
  uint32_t key = rest[0].key;
  return Join(Run(Attr(key, code::kLeft, uint32_t(left)), Attr(key, code::kTop, uint32_t(top))), rest);
}

}  // namespace frontend::style
