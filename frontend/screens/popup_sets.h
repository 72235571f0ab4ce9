// The rows every popup's table is written with: the frame's screen, backdrop and band, the white captions,
// the lists and the buttons of the popups' shared look (dialog_style.h), as runs of attribute-set rows that a
// table's SetTable joins.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "frontend/geometry.h"
#include "frontend/screens/dialog_style.h"
#include "frontend/tree/layout_table.h"
#include "gui/controls/choice/option_list_container.h"
#include "gui/toolkit/control/control_container.h"

namespace frontend::style {

// The front end's text face, named by the popups' captions and buttons.
inline constexpr efi::Guid kTextFace = efi::MakeGuid("10131007-9EDD-469F-A07A-6D875C1FF85F");

template <typename... Rows>
constexpr std::array<AttributeSetRow, sizeof...(Rows)> Run(Rows... rows) {
  return {rows...};
}
// A popup's attribute-set table: the runs in order, then the table's end.
template <size_t... N>
constexpr SetTable<(N + ... + 1)> TableOf(const std::array<AttributeSetRow, N>&... runs) {
  SetTable<(N + ... + 1)> table;
  (table.Add(runs), ...);
  table.Add(kEndOfSets);
  return table;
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
                          kFillColours = gui::attribute::kFirstFillColour,
                          kVerticalAlign = kCaptionVerticalAlign, kEditTextLeft = 333, kNavigation = 353;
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
// The one button look (dialog_style.h) in the popups' face, as a run of a set that goes on after it.
constexpr std::array<AttributeSetRow, kButtonLookRows + 1> ButtonLook(uint32_t key) {
  std::array<AttributeSetRow, kButtonLookRows + 1> run{AttrGuid(key, code::kFont, kTextFace)};
  for (size_t i = 0; i < kButtonLookRows; i++)
    run[i + 1] = Attr(key, kButtonLook[i].code, kButtonLook[i].value);
  return run;
}
// A push button of that look at a place, ended.
constexpr std::array<AttributeSetRow, kButtonLookRows + 7> ButtonSet(uint32_t key, int32_t left, int32_t top,
                                                                     int32_t width, int32_t height,
                                                                     int32_t font_size = kButtonFont) {
  std::array<AttributeSetRow, kButtonLookRows + 7> set{};
  size_t at = 0;
  for (const AttributeSetRow& row : ButtonLook(key)) set[at++] = row;
  for (const AttributeSetRow& row :
       Run(Attr(key, code::kLeft, uint32_t(left)), Attr(key, code::kTop, uint32_t(top)),
           Attr(key, code::kWidth, uint32_t(width)), Attr(key, code::kHeight, uint32_t(height)),
           Attr(key, code::kFontSize, uint32_t(font_size)), EndSet(key)))
    set[at++] = row;
  return set;
}

// The look of a popup's list of text lines: `height` high in a 512-wide column, white lines on the band,
// the focused line on the accent (a set goes on after it).
constexpr std::array<AttributeSetRow, 24> ListLook(uint32_t key, uint32_t height) {
  namespace a = gui::attribute;
  return Run(
      Attr(key, a::kLeft, 0), Attr(key, a::kTop, 0), Attr(key, a::kWidth, 512), Attr(key, a::kHeight, height),
      Attr(key, a::kHorizontalMargin, 0), Attr(key, a::kLastLayoutParameter, 0),
      Attr(key, a::kFirstLayoutParameter + 1, height), Attr(key, a::kTextColour, kWhite),
      Attr(key, a::kBackground, 0), Attr(key, a::kHoverText, kAccent), Attr(key, a::kFocusedText, kAccent),
      Attr(key, a::kFirstItemColour + 0, kListLooks[0]), Attr(key, a::kFirstItemColour + 1, kListLooks[1]),
      Attr(key, a::kFirstItemColour + 2, kListLooks[2]), Attr(key, a::kFirstItemColour + 3, kListLooks[3]),
      Attr(key, a::kFirstItemColour + 4, kListLooks[4]), Attr(key, a::kFirstItemColour + 5, kListLooks[5]),
      Attr(key, a::kFontSize, uint32_t(kListFont)), Attr(key, a::kTextAlignment, 0),
      AttrGuid(key, a::kFontGuid, kTextFace), Attr(key, code::kEditTextLeft, 0), Attr(key, a::kFill, 0),
      Attr(key, a::kBorder, 0), Attr(key, a::kShadow, 0));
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
  std::array<AttributeSetRow, N + 2> set{Attr(key, code::kLeft, uint32_t(left)),
                                         Attr(key, code::kTop, uint32_t(top))};
  for (size_t i = 0; i < N; i++) set[i + 2] = rest[i];
  return set;
}

// Runs that the popups' tables add to their SetTable (a set is not ended, so that a table may add to it).
template <size_t N>
constexpr void AddBox(SetTable<N>& t, uint32_t key, uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
  t.Add(Attr(key, code::kLeft, x)).Add(Attr(key, code::kTop, y)).Add(Attr(key, code::kWidth, width));
  t.Add(Attr(key, code::kHeight, height));
}
// A white text `width` wide whose height follows the text.
template <size_t N>
constexpr void AddText(SetTable<N>& t, uint32_t key, uint32_t x, uint32_t y, uint32_t width, uint32_t size) {
  t.Add(Attr(key, code::kLeft, x)).Add(Attr(key, code::kTop, y)).Add(Attr(key, code::kWidth, width));
  t.Add(Attr(key, code::kAutoHeight, 1))
      .Add(Attr(key, code::kFontSize, size))
      .Add(Attr(key, code::kText, kWhite));
}
// The sets of a popup's two pictures, ended: the screen dimmed and the band across it.
template <size_t N>
constexpr void AddBackdropAndBand(SetTable<N>& t, uint32_t backdrop, uint32_t band, uint32_t band_top,
                                  uint32_t band_height) {
  t.Add(BackdropSet(backdrop)).Add(BandSet(band, int32_t(band_top), int32_t(band_height)));
}
// The separator line under a popup's title, ended.
template <size_t N>
constexpr void AddRule(SetTable<N>& t, uint32_t key) {
  t.Add(Attr(key, code::kText, kRule)).Add(Attr(key, code::kWidth, 512)).Add(Attr(key, code::kHeight, 10));
  t.Add(EndSet(key));
}
// A 130 x 35 button of the shared look.
template <size_t N>
constexpr void AddPopupButton(SetTable<N>& t, uint32_t key, uint32_t x, uint32_t y) {
  t.Add(ButtonLook(key)).Add(Attr(key, code::kFontSize, uint32_t(kButtonFont)));
  AddBox(t, key, x, y, 130, 35);
}
// The root of a popup: the whole screen (786 high, as every popup's root is).
inline constexpr uint32_t kPopupRootHeight = 786;

}  // namespace frontend::style

namespace frontend {
// The popups' runs by their short names, for the tables that write popups of their own.
using style::AddBackdropAndBand;
using style::AddBox;
using style::AddPopupButton;
using style::AddRule;
using style::AddText;
using style::kPopupRootHeight;
}  // namespace frontend
