// COptionItemContainer: one row of an option list: a caption showing an option's text that runs its action
// when clicked. The list learns from the row's focus changes which option is highlighted.
#pragma once
#include <functional>

#include "gui/controls/display/caption_container.h"

namespace gui {

// What an activated row does with its index.
using OptionAction = std::function<void(uint32_t index)>;
// Who holds the focus while a row shows the focused look: the list it belongs to, or the row itself.
enum class RowFocus { List, Own };

class COptionItemContainer : public CCaptionContainer {
 public:
  static constexpr int32_t kLabelRightInset = 10, kTextRightGap = 10;
  static constexpr uint32_t kItemForeground = 0xFFFFFFFF;

  COptionItemContainer(CWidget* parent, int32_t width);

  void SetAction(OptionAction action, uint32_t index);
  uint32_t index() const { return index_; }
  void Activate();

  void ApplyAttributes(std::span<const AttributeEntry> attributes) override;
  void OnClick(const PointerArgs& at) override { Activate(); }
  void OnFocusIn() override;

 protected:
  ~COptionItemContainer() override = default;
  void SetRowFocus(RowFocus focus) { row_focus_ = focus; }

 private:
  RowFocus row_focus_ = RowFocus::List;
  OptionAction action_;
  uint32_t index_ = 0;
};

}  // namespace gui
