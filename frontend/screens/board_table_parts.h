// What the board pages' layout tables share: the attribute codes their sets use under the names the
// controls give them, the packages their pictures and fonts come from, and the pieces of sets that recur
// (a picture, a text box, the framed button), written into each page's one SetTable at compile time.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "frontend/screens/modal_dialog.h"
#include "frontend/screens/popup_sets.h"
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

// Runs of rows that the board pages' sets share, written into the page's SetTable (the set is not ended, so
// that a table may add to it). Boxes and 130 x 35 buttons come from the popups' own runs (popup_sets.h).
template <size_t N>
constexpr void AddAt(SetTable<N>& t, uint32_t key, int32_t x, int32_t y) {
  t.Add(AttrSigned(key, code::kLeft, x)).Add(AttrSigned(key, code::kTop, y));
}
// A box whose height follows its text.
template <size_t N>
constexpr void AddTextBox(SetTable<N>& t, uint32_t key, int32_t x, int32_t y, uint32_t w) {
  AddAt(t, key, x, y);
  t.Add(Attr(key, code::kWidth, w)).Add(Attr(key, code::kAutoHeight, 1));
}
template <size_t N>
constexpr void AddPicture(SetTable<N>& t, uint32_t key, uint32_t image) {
  t.Add(AttrGuid(key, code::kFirstImageGuid, kImagePackage)).Add(Attr(key, code::kImageNormal, image));
}
template <size_t N>
constexpr void AddFont(SetTable<N>& t, uint32_t key, uint32_t size) {
  t.Add(Attr(key, code::kFontSize, size)).Add(AttrGuid(key, code::kFontGuid, kTextFont));
}
// A screen-sized black layer that dims what lies below it.
template <size_t N>
constexpr void AddDimmedScreen(SetTable<N>& t, uint32_t key) {
  AddBox(t, key, 0, 0, kDesignWidth, kDesignHeight);
  t.Add(Attr(key, code::kBackground, kBlack)).Add(Attr(key, code::kAlpha, kBackdropAlpha));
}
// The framed text button of the board pages: the popups' button look in the board's font of `font_size`,
// greyed when disabled.
template <size_t N>
constexpr void AddFramedButton(SetTable<N>& t, uint32_t key, uint32_t font_size) {
  AddFont(t, key, font_size);
  t.Add(style::ButtonLook(key)).Add(Attr(key, code::kDisabledText, kDisabledGrey));
}

// Where the item event handler looks for what a built tree's items do: a button's (0x10015) row handler is
// its second callback.
void BindButtonHandlers(GuiItemNode& root);

// A node that a board page adds to its built tree at run time: a static record of `item_type` with
// `payload` (a plain one when null), its string id (none for 0) and `context`; redraw level 4.
std::unique_ptr<GuiItemNode> NewStaticNode(LayoutType layout, uint32_t value_type, uint32_t set_key,
                                           uint32_t item_type, uint32_t string_id, void* context,
                                           std::unique_ptr<StaticItemPayload> payload = nullptr);

}  // namespace frontend::board_table
