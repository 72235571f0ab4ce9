// The attribute codes and the values the update utility's tables name (the codes the controls read).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "frontend/screens/popup_sets.h"
#include "frontend/tree/layout_table.h"
#include "gui/toolkit/control/control_container.h"
#include "platform/uefi/base.h"

namespace update::table_attribute {

inline constexpr uint32_t kX = gui::attribute::kLeft, kY = gui::attribute::kTop,
                          kWidth = gui::attribute::kWidth, kHeight = gui::attribute::kHeight,
                          kTextColour = gui::attribute::kTextColour,
                          kBackground = gui::attribute::kBackground, kFont = gui::attribute::kFontGuid,
                          kFontSize = gui::attribute::kFontSize,
                          kTextAlignment = gui::attribute::kTextAlignment,
                          kFocusedText = gui::attribute::kFocusedText,
                          kDisabledText = gui::attribute::kDisabledText,
                          kHoverText = gui::attribute::kHoverText,
                          kHoverFocusedText = gui::attribute::kHoverFocusedText,
                          kHorizontalMargin = gui::attribute::kHorizontalMargin, kCaptionVerticalAlign = 328,
                          kAlpha = gui::attribute::kAlpha, kAutoHeight = gui::attribute::kAutoHeight,
                          kLabelLeft = 333, kLayoutParameter1 = gui::attribute::kFirstLayoutParameter + 1,
                          kLayoutParameter7 = gui::attribute::kFirstLayoutParameter + 7, kHolderFits = 349,
                          kIconSize = 350, kButtonWidth = 351, kButtonLayout = 352, kNavigation = 353,
                          kTrackFocusPath = gui::attribute::kTrackFocusPath,
                          kImageGuid = gui::attribute::kFirstImageGuid,
                          kImageId = gui::attribute::kFirstImageId, kFocusedImageId = kImageId + 1,
                          kHoverImageId = kImageId + 3, kIconNormal = 382, kIconFocused = 383,
                          kIconHover = 384, kIconHoverFocused = 385, kFitContent = 390,
                          kActivateOnFocus = 392, kFill = gui::attribute::kFill,
                          kBorder = gui::attribute::kBorder, kShadow = gui::attribute::kShadow,
                          kBorderNormal = gui::attribute::kFirstBorderColour,
                          kBorderFocused = kBorderNormal + 1, kBorderDisabled = kBorderNormal + 2,
                          kBorderHover = kBorderNormal + 3, kBorderHoverFocused = kBorderNormal + 4,
                          kFillNormal = gui::attribute::kFirstFillColour, kFillFocused = kFillNormal + 1,
                          kFillDisabled = kFillNormal + 2, kFillHover = kFillNormal + 3,
                          kFillHoverFocused = kFillNormal + 4;

// The utility's colours.
inline constexpr uint32_t kWhite = 0xFFFFFFFF, kAccent = 0xFF1CECFE, kGrey = 0xFF777777,
                          kButtonGrey = 0xFF727271, kLit = 0xCC1CECFE;

// The board's image package and its two faces (the first is the program's text face where the board has
// none of its own).
inline constexpr efi::Guid kBoardImages = gui::kImagePackageGuid;
inline constexpr efi::Guid kBoardFont = efi::MakeGuid("10131007-9EDD-469F-A07A-6D875C1FF85F");
inline constexpr efi::Guid kSmallFont = efi::MakeGuid("F1D5B606-ABF8-4DD1-93F3-165EFB07C8A1");

// A row of the utility's tables: its attribute-set key is its id + 2048.
inline constexpr uint32_t kRowKeyOffset = 2048;
constexpr frontend::LayoutRow TableRow(uint32_t id, uint32_t parent, frontend::LayoutType layout,
                                       uint32_t value_type = 0, uint32_t string = 0,
                                       frontend::ItemHandler handler = nullptr) {
  return {handler, string, value_type, layout, parent, id, id + kRowKeyOffset};
}

// Runs of rows that the utility's tables add to their frontend::SetTable.
template <size_t N>
constexpr void Place(frontend::SetTable<N>& t, uint32_t key, uint32_t x, uint32_t y, uint32_t width,
                     uint32_t height) {
  t.Add(frontend::Attr(key, kX, x)).Add(frontend::Attr(key, kY, y));
  t.Add(frontend::Attr(key, kWidth, width)).Add(frontend::Attr(key, kHeight, height));
}
// A one-line caption as high as its text, ended.
template <size_t N>
constexpr void Caption(frontend::SetTable<N>& t, uint32_t key, uint32_t x, uint32_t y, uint32_t width,
                       uint32_t size, uint32_t colour, const efi::Guid& font = kBoardFont) {
  t.Add(frontend::Attr(key, kX, x)).Add(frontend::Attr(key, kY, y)).Add(frontend::Attr(key, kWidth, width));
  t.Add(frontend::Attr(key, kAutoHeight, 1)).Add(frontend::Attr(key, kFontSize, size));
  t.Add(frontend::AttrGuid(key, kFont, font)).Add(frontend::Attr(key, kTextColour, colour));
  t.Add(frontend::EndSet(key));
}
// A box of a page (a page container) with its navigation, ended.
template <size_t N>
constexpr void Box(frontend::SetTable<N>& t, uint32_t key, uint32_t x, uint32_t y, uint32_t width,
                   uint32_t height, uint32_t navigation, bool track_focus = false) {
  Place(t, key, x, y, width, height);
  if (navigation) t.Add(frontend::Attr(key, kNavigation, navigation));
  if (track_focus) t.Add(frontend::Attr(key, kTrackFocusPath, 1));
  t.Add(frontend::EndSet(key));
}
// A picture of the board's package (or, with no package, of the program's own), ended.
template <size_t N>
constexpr void Picture(frontend::SetTable<N>& t, uint32_t key, uint32_t x, uint32_t y, uint32_t width,
                       uint32_t height, uint16_t image, bool board_package = false) {
  Place(t, key, x, y, width, height);
  if (board_package) t.Add(frontend::AttrGuid(key, kImageGuid, kBoardImages));
  t.Add(frontend::Attr(key, kImageId, image)).Add(frontend::EndSet(key));
}
// The looks of an unframed text in the small face: white, the accent colour when focused or pointed at (the
// set goes on).
template <size_t N>
constexpr void PlainLooks(frontend::SetTable<N>& t, uint32_t key) {
  const uint32_t codes[] = {kTextColour, kHoverText, kFocusedText, kFontSize, kTextAlignment},
                 values[] = {kWhite, kAccent, kAccent, 14, 0};
  for (size_t i = 0; i < std::size(codes); i++) t.Add(frontend::Attr(key, codes[i], values[i]));
  t.Add(frontend::AttrGuid(key, kFont, kSmallFont));
  for (uint32_t code : {kLabelLeft, kFill, kBorder, kShadow}) t.Add(frontend::Attr(key, code, 0));
}
// A framed text button at text size `size`: the popups' one button set, ended.
template <size_t N>
constexpr void TextButton(frontend::SetTable<N>& t, uint32_t key, uint32_t x, uint32_t y, uint32_t width,
                          uint32_t height, uint32_t size) {
  t.Add(frontend::style::ButtonSet(key, int32_t(x), int32_t(y), int32_t(width), int32_t(height),
                                   int32_t(size)));
}

}  // namespace update::table_attribute
