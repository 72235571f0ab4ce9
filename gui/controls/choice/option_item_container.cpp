#include "gui/controls/choice/option_item_container.h"

#include "gui/toolkit/core/widget.h"

namespace gui {

COptionItemContainer::COptionItemContainer(CWidget* parent, int32_t width) : CCaptionContainer(parent) {
  CWidget* w = widget();
  w->SetPosition(0, 0);
  w->SetSize(width, 0);
  label()->SetWrap(Lines::Single, BreakAt::Words);
  label()->SetInsets(0, 0);
  // A long option (its ellipsis, as every caption's) ends short of the list's right edge.
  label()->SetRightInset(kTextRightGap);
  // The label starts white; the row's looks are the control's own until its list (or its attributes) give
  // them colours.
  label()->widget()->SetForeground(kItemForeground);
  w->SetNeedsRender(false);
  w->SetAcceptsPointer(true);
  w->SetEnabled(true);
}

void COptionItemContainer::SetAction(OptionAction action, uint32_t index) {
  action_ = std::move(action);
  index_ = index;
}

void COptionItemContainer::Activate() {
  if (!action_) return;
  // The action may rebuild the list that holds this row: both stay alive until it returns.
  CRefPtr<CContainer> keep(this);
  CRefPtr<CWidget> keep_widget(widget());
  OptionAction action = action_;
  action(index_);
}

void COptionItemContainer::ApplyAttributes(std::span<const AttributeEntry> attributes) {
  CCaptionContainer::ApplyAttributes(attributes);
  CWidget* lw = label()->widget();
  lw->SetAutoSize(false, false, true);
  if (CWidget* parent = widget()->parent()) lw->SetWidth(parent->width() - kLabelRightInset);
}

void COptionItemContainer::OnFocusIn() {
  if (row_focus_ == RowFocus::Own) {
    CCaptionContainer::OnFocusIn();
    return;
  }
  // Only the look changes: the list, not the row, holds the focus.
  SetFocused(true);
  UpdateStateLook();
}

}  // namespace gui
