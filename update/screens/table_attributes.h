// The attribute codes and the values the update utility's tables name (the codes the controls read).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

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

// A table of attribute sets written by code at compile time; the rows after the last set are zero, which
// ends the table.
template <size_t N>
struct SetTable {
  std::array<frontend::AttributeSetRow, N> rows{};
  size_t count = 0;
  constexpr void Add(uint32_t key, uint32_t code, uint32_t value) {
    rows[count++] = frontend::Attr(key, code, value);
  }
  constexpr void AddGuid(uint32_t key, uint32_t code, const efi::Guid& guid) {
    rows[count++] = frontend::AttrGuid(key, code, guid);
  }
  constexpr void Place(uint32_t key, uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
    Add(key, kX, x);
    Add(key, kY, y);
    Add(key, kWidth, width);
    Add(key, kHeight, height);
  }
  constexpr void End(uint32_t key) { rows[count++] = frontend::EndSet(key); }
  // A one-line caption as high as its text.
  constexpr void Caption(uint32_t key, uint32_t x, uint32_t y, uint32_t width, uint32_t size, uint32_t colour,
                         const efi::Guid& font = kBoardFont) {
    Add(key, kX, x);
    Add(key, kY, y);
    Add(key, kWidth, width);
    Add(key, kAutoHeight, 1);
    Add(key, kFontSize, size);
    AddGuid(key, kFont, font);
    Add(key, kTextColour, colour);
    End(key);
  }
  // A box of a page (a page container) with its navigation.
  constexpr void Box(uint32_t key, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                     uint32_t navigation, bool track_focus = false) {
    Place(key, x, y, width, height);
    if (navigation) Add(key, kNavigation, navigation);
    if (track_focus) Add(key, kTrackFocusPath, 1);
    End(key);
  }
  // A picture of the board's package (or, with no package, of the program's own).
  constexpr void Picture(uint32_t key, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                         uint16_t image, bool board_package = false) {
    Place(key, x, y, width, height);
    if (board_package) AddGuid(key, kImageGuid, kBoardImages);
    Add(key, kImageId, image);
    End(key);
  }
  // The looks of an unframed text in the small face: white, the accent colour when focused or pointed at (the
  // set goes on).
  constexpr void PlainLooks(uint32_t key) {
    Add(key, kTextColour, kWhite);
    Add(key, kHoverText, kAccent);
    Add(key, kFocusedText, kAccent);
    Add(key, kFontSize, 14);
    Add(key, kTextAlignment, 0);
    AddGuid(key, kFont, kSmallFont);
    Add(key, kLabelLeft, 0);
    Add(key, kFill, 0);
    Add(key, kBorder, 0);
    Add(key, kShadow, 0);
  }
  // The looks of a framed text button: white caption on grey, lit in the accent colour (the set goes on).
  constexpr void ButtonLooks(uint32_t key) {
    Add(key, kTextAlignment, 1);
    Add(key, kCaptionVerticalAlign, 1);
    Add(key, kTextColour, kWhite);
    Add(key, kHoverText, kAccent);
    Add(key, kFocusedText, kWhite);
    Add(key, kHoverFocusedText, kWhite);
    Add(key, kDisabledText, kButtonGrey);
    Add(key, kFill, 1);
    Add(key, kBorder, 1);
    Add(key, kShadow, 1);
    const uint32_t borders[] = {kWhite, kLit, kButtonGrey, kLit, kLit}, fills[] = {1, kLit, 1, 1, kLit};
    for (uint32_t look = 0; look < 5; look++) {
      Add(key, kBorderNormal + look, borders[look]);
      Add(key, kFillNormal + look, fills[look]);
    }
  }
};

}  // namespace update::table_attribute
