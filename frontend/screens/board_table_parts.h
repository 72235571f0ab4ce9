// What the board pages' layout tables share: the attribute codes their sets use under the names the
// controls give them, the packages their pictures and fonts come from, and the pieces of sets that recur
// (a box, a picture, the framed button's looks), joined into one table at compile time.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "frontend/tree/item_payloads.h"
#include "frontend/tree/layout_table.h"
#include "gui/controls/choice/option_list_container.h"
#include "gui/controls/entry/push_button_container.h"
#include "gui/toolkit/containers/page_container.h"
#include "gui/toolkit/containers/tree_node_container.h"
#include "gui/toolkit/control/control_container.h"
#include "platform/uefi/base.h"

namespace frontend::board_table {

namespace code {
using namespace gui::attribute;
// The picture of each look: normal, focused, hover and hover-focused (the disabled look has none).
inline constexpr uint32_t kImageNormal = kFirstImageId, kImageFocused = kFirstImageId + 1,
                          kImageHover = kFirstImageId + 3, kImageHoverFocused = kFirstImageId + 4;
// Looks of a framed button: border colours and fills by look (normal, focused, disabled, hover,
// hover-focused).
inline constexpr uint32_t kBorderNormal = kFirstBorderColour, kBorderFocused = kFirstBorderColour + 1,
                          kBorderDisabled = kFirstBorderColour + 2, kBorderHover = kFirstBorderColour + 3,
                          kBorderHoverFocused = kFirstBorderColour + 4, kFillNormal = kFirstFillColour,
                          kFillFocused = kFirstFillColour + 1, kFillDisabled = kFirstFillColour + 2,
                          kFillHover = kFirstFillColour + 3, kFillHoverFocused = kFirstFillColour + 4;
// The list's row spacing and the page's keyboard navigation.
inline constexpr uint32_t kRowSpacing = kFirstLayoutParameter + 1, kListLastParameter = kLastLayoutParameter,
                          kPageNavigation = gui::CPageContainer::kNavigationAttribute;
}  // namespace code

// The program's picture package and the board's text and list fonts.
inline constexpr efi::Guid kImagePackage = gui::kImagePackageGuid,
                           kTextFont = efi::MakeGuid("10131007-9EDD-469F-A07A-6D875C1FF85F"),
                           kListFont = efi::MakeGuid("F1D5B606-ABF8-4DD1-93F3-165EFB07C8A1");

inline constexpr uint32_t kWhite = 0xFFFFFFFF, kBlack = 0xFF000000, kAccent = 0xFF1CECFE,
                          kAccentGlass = 0xCC1CECFE, kDisabledGrey = 0xFF727271, kBand = 0xFF2B2C2D,
                          kSeparatorGrey = 0xFF777777, kClear = 0x00000001;
// The dimmed backdrop over the screen below.
inline constexpr uint32_t kBackdropAlpha = 70;

template <size_t N>
using Rows = std::array<AttributeSetRow, N>;

template <size_t... N>
constexpr auto Join(const Rows<N>&... parts) {
  Rows<(N + ... + 0)> all{};
  size_t at = 0;
  ((std::copy(parts.begin(), parts.end(), all.begin() + at), at += N), ...);
  return all;
}

constexpr Rows<1> One(uint32_t key, uint32_t code, uint32_t value) { return {Attr(key, code, value)}; }
constexpr Rows<2> At(uint32_t key, int32_t x, int32_t y) {
  return {AttrSigned(key, code::kLeft, x), AttrSigned(key, code::kTop, y)};
}
constexpr Rows<4> Box(uint32_t key, int32_t x, int32_t y, uint32_t w, uint32_t h) {
  return {AttrSigned(key, code::kLeft, x), AttrSigned(key, code::kTop, y), Attr(key, code::kWidth, w),
          Attr(key, code::kHeight, h)};
}
// A box whose height follows its text.
constexpr Rows<4> TextBox(uint32_t key, int32_t x, int32_t y, uint32_t w) {
  return {AttrSigned(key, code::kLeft, x), AttrSigned(key, code::kTop, y), Attr(key, code::kWidth, w),
          Attr(key, code::kAutoHeight, 1)};
}
constexpr Rows<2> Picture(uint32_t key, uint32_t image) {
  return {AttrGuid(key, code::kFirstImageGuid, kImagePackage), Attr(key, code::kImageNormal, image)};
}
constexpr Rows<2> Font(uint32_t key, uint32_t size) {
  return {Attr(key, code::kFontSize, size), AttrGuid(key, code::kFontGuid, kTextFont)};
}
// A screen-sized black layer that dims what lies below it.
constexpr Rows<6> DimmedScreen(uint32_t key) {
  return Join(Box(key, 0, 0, 1024, 768),
              Rows<2>{Attr(key, code::kBackground, kBlack), Attr(key, code::kAlpha, kBackdropAlpha)});
}
// The framed text button of the board pages: centred caption, white text turning accent under the pointer,
// a thin frame that glows when focused.
constexpr Rows<22> FramedButton(uint32_t key, uint32_t font_size) {
  return Join(Font(key, font_size), Rows<20>{Attr(key, code::kCaptionAlign, 1),
                                             Attr(key, code::kCaptionVerticalAlign, 1),
                                             Attr(key, code::kTextColour, kWhite),
                                             Attr(key, code::kHoverText, kAccent),
                                             Attr(key, code::kFocusedText, kWhite),
                                             Attr(key, code::kHoverFocusedText, kWhite),
                                             Attr(key, code::kDisabledText, kDisabledGrey),
                                             Attr(key, code::kFill, 1),
                                             Attr(key, code::kBorder, 1),
                                             Attr(key, code::kShadow, 1),
                                             Attr(key, code::kBorderNormal, kWhite),
                                             Attr(key, code::kBorderFocused, kAccentGlass),
                                             Attr(key, code::kBorderDisabled, kDisabledGrey),
                                             Attr(key, code::kBorderHover, kAccentGlass),
                                             Attr(key, code::kBorderHoverFocused, kAccentGlass),
                                             Attr(key, code::kFillNormal, kClear),
                                             Attr(key, code::kFillFocused, kAccentGlass),
                                             Attr(key, code::kFillDisabled, kClear),
                                             Attr(key, code::kFillHover, kClear),
                                             Attr(key, code::kFillHoverFocused, kAccentGlass)});
}
constexpr Rows<1> End(uint32_t key) { return {EndSet(key)}; }
constexpr Rows<1> EndOfSets() { return {kEndOfSets}; }

// Where the item event handler looks for what a built tree's items do: a button's (0x10015) row handler is
// its second callback.
void BindButtonHandlers(GuiItemNode& root);
// Makes a list item's payload a text list that `callback` fills (asked with -1 before the list is read)
// and that reports the choice and a dismissal to it; the list reports its events.
void BindCallbackList(GuiItemNode& list, ItemHandler callback);

}  // namespace frontend::board_table
