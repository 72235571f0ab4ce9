// COptionListContainer: the options of a one-of as a scrollable column of rows, at most ten high, with one
// row highlighted. Keys move the highlight, page, jump to the ends or step the choice; Enter or a click
// reports the chosen index. An option text may carry a colour header that gives its row its own colours.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/controls/choice/option_item_container.h"
#include "gui/toolkit/containers/scroll_view_container.h"
#include "gui/toolkit/layout/list_layout.h"

namespace gui {

// The colour header of an option text: "[:C" s nn s tttttttt s bbbbbbbb s, then the text.
struct OptionMarkup {
  static constexpr size_t kHeaderLength = 25;
  uint32_t count = 0;  // characters of the text to show
  uint32_t text_colour = 0, background = 0;
  std::u16string_view text;  // what follows the header
};
// The header of `text`, or nothing when the text is plain (also when it is too short for a header).
std::optional<OptionMarkup> ReadOptionMarkup(std::u16string_view text);
// True when a one-of's last option is the status marker that hides it: "[" ":" and "]" at 0, 1 and 12.
bool IsStatusMarker(std::u16string_view text);
// Hexadecimal digits of the header: "0"-"9", "A"-"F"; anything else counts as 0.
uint32_t MarkupHex(std::u16string_view digits);

namespace attribute {
inline constexpr uint32_t kFitContent = 390, kReportDismissal = 408, kListNormalText = 1010,
                          kListNormalBackground = 1011, kListFocusedText = 1012,
                          kListFocusedBackground = 1013, kListHoverText = 1014, kListHoverBackground = 1015,
                          kFirstItemColour = 1016, kLastItemColour = 1023;
}  // namespace attribute

class COptionListContainer : public CControlContainer {
 public:
  static constexpr int16_t kMostRows = 10;
  static constexpr size_t kMarkerOptions = 3;
  static constexpr int32_t kListInset = 3, kItemLeft = 10, kExtraHeight = 8, kContentLeft = 1,
                           kContentShrink = 4;
  static constexpr uint32_t kListBorder = 0xFFFFFFFF, kListFill = 0xFF000000;

  explicit COptionListContainer(CWidget* parent);

  int16_t selected() const { return selected_; }
  int16_t highlighted() const { return highlighted_; }
  int32_t count() const { return count_; }
  int16_t VisibleRows() const { return visible_rows_; }
  COptionItemContainer* Item(int32_t index) const;
  CWidget* ContentWidget() const { return content_.get(); }

  void SetConstraints(std::unique_ptr<Constraints> constraints) override;
  void SetValue(std::vector<uint8_t> value) override;
  void ApplyAttributes(std::span<const AttributeEntry> attributes) override;
  void ChooseOption(uint32_t index);
  // Moves the highlight back to the selected option (the one-of does it when it opens).
  void HighlightSelected();

  bool OnKey(ActionCode action) override;
  void OnFocusIn() override;
  void OnFocusOut() override;
  void OnReleaseElsewhere(const PointerArgs& at) override;
  void OnClick(const PointerArgs& at) override {}
  void OnXChanged() override;
  void OnYChanged() override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;

 protected:
  ~COptionListContainer() override = default;

 private:
  int32_t RecordCount() const;
  int32_t LastShown() const { return count_ - 1; }
  bool Marked() const { return RecordCount() != count_; }
  void Move(int32_t to);
  void Step(int32_t by);
  bool AboveView(int32_t row) const;
  bool BelowView(int32_t row) const;
  void BringIntoView(int32_t row, ScrollAlign align);
  void FocusItem(int32_t row, bool in);
  void StyleNewItem(COptionItemContainer& item);

  int16_t selected_ = 0, highlighted_ = 0, visible_rows_ = kMostRows;
  int32_t count_ = 0;
  CWeakPtr<CWidget> content_;
  CWeakPtr<CScrollViewContainer> view_;
  CRefPtr<CListLayout> layout_;
  std::vector<CWeakPtr<COptionItemContainer>> items_;
  std::array<uint32_t, kLooks> item_text_{}, item_background_{};
  bool report_dismissal_ = false;
};

}  // namespace gui
