// A popup declared as a layout table: its tree is built by the one build rule, shown through the widget
// factory on the popup layer and run in the popup's own loop; its controls report to the item event handler,
// and the rows' handlers reach the dialog through their payload's context. Every popup of this kind brings
// its own backdrop and band as rows of its table.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "frontend/screens/modal_dialog.h"
#include "frontend/tree/layout_table.h"
#include "frontend/tree/widget_factory.h"

namespace frontend {

// The front end's text face, as the tables name it.
inline constexpr efi::Guid kTextFontGuid = efi::MakeGuid("10131007-9EDD-469F-A07A-6D875C1FF85F");

// The look that the popups' push buttons share: white text and frame, the accent fill when focused. The
// focused text is dark: white on the bright accent fill cannot be read.
inline constexpr uint32_t kPopupWhite = 0xFFFFFFFF, kPopupAccent = 0xFF1CECFE, kPopupAccentFill = 0xCC1CECFE,
                          kPopupGrey = 0xFF727271, kPopupOnAccent = 0xFF0E1A1C, kPopupBackdrop = 0xFF000000,
                          kPopupBand = 0xFF2B2C2D, kPopupRule = 0xFF777777;
inline constexpr uint32_t kCaptionVerticalAlign = 328;
constexpr std::array<AttributeSetRow, 19> PopupButtonLook(uint32_t key) {
  namespace a = gui::attribute;
  constexpr uint32_t kNoFill = 1;
  return {Attr(key, a::kTextAlignment, 1),
          Attr(key, kCaptionVerticalAlign, 1),
          Attr(key, a::kTextColour, kPopupWhite),
          Attr(key, a::kHoverText, kPopupAccent),
          Attr(key, a::kFocusedText, kPopupOnAccent),
          Attr(key, a::kHoverFocusedText, kPopupOnAccent),
          Attr(key, a::kFill, 1),
          Attr(key, a::kBorder, 1),
          Attr(key, a::kShadow, 1),
          Attr(key, a::kFirstBorderColour + 0, kPopupWhite),
          Attr(key, a::kFirstBorderColour + 1, kPopupAccentFill),
          Attr(key, a::kFirstBorderColour + 2, kPopupGrey),
          Attr(key, a::kFirstBorderColour + 3, kPopupAccentFill),
          Attr(key, a::kFirstBorderColour + 4, kPopupAccentFill),
          Attr(key, a::kFirstFillColour + 0, kNoFill),
          Attr(key, a::kFirstFillColour + 1, kPopupAccentFill),
          Attr(key, a::kFirstFillColour + 2, kNoFill),
          Attr(key, a::kFirstFillColour + 3, kNoFill),
          Attr(key, a::kFirstFillColour + 4, kPopupAccentFill)};
}

// The look of a popup's list of text lines: `height` high in a 512-wide column, white lines on the band,
// the focused line on the accent.
constexpr std::array<AttributeSetRow, 24> PopupListLook(uint32_t key, uint32_t height) {
  namespace a = gui::attribute;
  constexpr uint32_t kListTextLeft = 333, kFirstItemColour = 1016;
  return {Attr(key, a::kLeft, 0),
          Attr(key, a::kTop, 0),
          Attr(key, a::kWidth, 512),
          Attr(key, a::kHeight, height),
          Attr(key, a::kHorizontalMargin, 0),
          Attr(key, a::kLastLayoutParameter, 0),
          Attr(key, a::kFirstLayoutParameter + 1, height),
          Attr(key, a::kTextColour, kPopupWhite),
          Attr(key, a::kBackground, 0),
          Attr(key, a::kHoverText, kPopupAccent),
          Attr(key, a::kFocusedText, kPopupAccent),
          Attr(key, kFirstItemColour + 0, kPopupWhite),
          Attr(key, kFirstItemColour + 1, 0),
          Attr(key, kFirstItemColour + 2, kPopupWhite),
          Attr(key, kFirstItemColour + 3, 0x991CECFE),
          Attr(key, kFirstItemColour + 4, kPopupWhite),
          Attr(key, kFirstItemColour + 5, 0x661CECFE),
          Attr(key, a::kFontSize, 14),
          Attr(key, a::kTextAlignment, 0),
          AttrGuid(key, a::kFontGuid, kTextFontGuid),
          Attr(key, kListTextLeft, 0),
          Attr(key, a::kFill, 0),
          Attr(key, a::kBorder, 0),
          Attr(key, a::kShadow, 0)};
}

// Runs of rows that the popups' tables share (the set is not ended, so that a table may add to it).
template <size_t N>
constexpr void AddBox(SetTable<N>& t, uint32_t key, uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
  namespace a = gui::attribute;
  t.Add(Attr(key, a::kLeft, x)).Add(Attr(key, a::kTop, y)).Add(Attr(key, a::kWidth, width));
  t.Add(Attr(key, a::kHeight, height));
}
// A white text `width` wide whose height follows the text.
template <size_t N>
constexpr void AddText(SetTable<N>& t, uint32_t key, uint32_t x, uint32_t y, uint32_t width, uint32_t size) {
  namespace a = gui::attribute;
  t.Add(Attr(key, a::kLeft, x)).Add(Attr(key, a::kTop, y)).Add(Attr(key, a::kWidth, width));
  t.Add(Attr(key, a::kAutoHeight, 1))
      .Add(Attr(key, a::kFontSize, size))
      .Add(Attr(key, a::kTextColour, kPopupWhite));
}
// The sets of a popup's two pictures: the screen dimmed (black at alpha 70) and the band across it.
template <size_t N>
constexpr void AddBackdropAndBand(SetTable<N>& t, uint32_t backdrop, uint32_t band, uint32_t band_top,
                                  uint32_t band_height) {
  namespace a = gui::attribute;
  constexpr uint32_t kBackdropAlpha = 70;
  AddBox(t, backdrop, 0, 0, kDesignWidth, kDesignHeight);
  t.Add(Attr(backdrop, a::kBackground, kPopupBackdrop)).Add(Attr(backdrop, a::kAlpha, kBackdropAlpha));
  t.Add(EndSet(backdrop));
  AddBox(t, band, 0, band_top, kDesignWidth, band_height);
  t.Add(Attr(band, a::kBackground, kPopupBand)).Add(EndSet(band));
}
// The separator line under a popup's title.
template <size_t N>
constexpr void AddRule(SetTable<N>& t, uint32_t key) {
  namespace a = gui::attribute;
  t.Add(Attr(key, a::kTextColour, kPopupRule)).Add(Attr(key, a::kWidth, 512)).Add(Attr(key, a::kHeight, 10));
  t.Add(EndSet(key));
}
// A 130 x 35 button of the shared look.
template <size_t N>
constexpr void AddPopupButton(SetTable<N>& t, uint32_t key, uint32_t x, uint32_t y) {
  AddBox(t, key, x, y, 130, 35);
  t.Add(Attr(key, gui::attribute::kFontSize, 14)).Add(PopupButtonLook(key));
}
// The root of a popup: the whole screen (786 high, as every popup's root is).
inline constexpr uint32_t kPopupRootHeight = 786;

// The session's tree host, drawing through `context` on `layer` (the content layer when null), its controls
// reporting to the item event handler.
TreeHost DialogTreeHost(const DialogContext& context, gui::CWidget* layer = nullptr);

class CTreeDialog : public CModalDialog {
 public:
  CTreeDialog(const DialogContext& context, std::span<const LayoutRow> rows,
              std::span<const AttributeSetRow> sets, ItemTypeOf item_type_of);
  ~CTreeDialog() override;

  // Shows the tree and runs the popup until a handler or Esc ends it; the focus starts on the node whose
  // attribute-set key is `focus_key` (0: the first control that takes it).
  void RunFocused(uint32_t focus_key);
  GuiItemNode* tree() const { return tree_.get(); }
  // Every item text recomputed and what changed redrawn.
  void Redraw();
  // The dialog that built the record's tree; null for a record of another tree.
  static CTreeDialog* Of(const GuiItemRecord& record);
  // The newest dialog open, or null.
  static CTreeDialog* Newest();

 private:
  std::unique_ptr<GuiItemNode> tree_;
  TreeHost host_;
  bool shown_ = false;
};

// True when a text list's callback is asked to fill its lines (a scratch value of -1) rather than told of a
// line chosen (its index, a u32).
inline bool IsFillRequest(const void* data) { return !data || *static_cast<const int32_t*>(data) == -1; }

// Gives a list node a text-list payload (keeping its string, handler and context) whose lines `fill` makes;
// the list reports its choices.
void MakeTextList(GuiItemNode& node, ItemHandler fill);

// The Cancel rows' handler: the dialog ends and the page below it is there again.
void CloseTreeDialog(GuiItemRecord& record, const void* data);

}  // namespace frontend
