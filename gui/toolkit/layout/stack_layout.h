// CStackLayout: one row or column whose children the user reorders by dragging. A dragged child stays inside
// the parent and, passing the middle of a neighbour, takes its place; the owner reads the new order when the
// drag ends. Any number of children take part. The dragged child is the one the pointer pressed, never
// merely the newest or the frontmost.
#pragma once
#include <vector>

#include "gui/toolkit/layout/drag_layout.h"

namespace gui {

class CStackLayout : public CDragLayout {
 public:
  static constexpr int32_t kNoExtent = -1;
  CStackLayout();

  void Layout(CWidget& widget) override;
  void SetVertical(bool vertical) override { vertical_ = vertical; }
  void SetStartOffset(int32_t offset) override { start_ = offset; }
  void SetSpacing(int32_t spacing) override { spacing_ = spacing; }
  int32_t extent() const { return extent_; }

  // The parent's children by position along the axis (ties in child order): exactly the children there
  // are, whatever their number.
  std::vector<CWidget*> SortByPosition() const;
  // Ends a drag: the dragged child goes to its home place, and the new order is returned.
  std::vector<CWidget*> FinishDrag();

 protected:
  ~CStackLayout() override;

 private:
  // Either axis: the cross axis stays at the home place, the main axis clamps and may swap.
  void OnDraggedMoved(uint64_t mask) override;

  bool vertical_ = true;
  int32_t start_ = 0, spacing_ = 0, extent_ = kNoExtent;
};

}  // namespace gui
