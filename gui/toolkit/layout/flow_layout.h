// CFlowLayout: children in rows that wrap at the parent's width, which the user rearranges by dragging. A
// dragged child stays inside the parent and, passing the middle of a neighbour sideways, takes its place; the
// container puts it into its slot when the drag ends.
#pragma once
#include <vector>

#include "gui/toolkit/core/widget.h"
#include "gui/toolkit/layout/drag_layout.h"

namespace gui {

class CFlowLayout : public CDragLayout {
 public:
  CFlowLayout();

  void Layout(CWidget& widget) override;
  void SetStartX(int32_t x) override { start_x_ = x; }
  void SetStartY(int32_t y) override { start_y_ = y; }
  void SetHorizontalGap(int32_t gap) override { gap_x_ = gap; }
  void SetVerticalGap(int32_t gap) override { gap_y_ = gap; }

  // Ends a drag: the dragged child goes into its slot (the place it last swapped into, or its home), and the
  // shown children are returned by their left edges, ties in child order.
  std::vector<CWidget*> FinishDrag();

 protected:
  ~CFlowLayout() override;

 private:
  // A sideways move clamps and may swap; a vertical one only clamps.
  void OnDraggedMoved(uint64_t mask) override;
  void OnXMoved();
  void OnYMoved();

  int32_t start_x_ = 0, start_y_ = 0, gap_x_ = 0, gap_y_ = 0;
};

}  // namespace gui
