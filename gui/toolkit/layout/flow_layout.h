// CFlowLayout: children in rows that wrap at the parent's width, which the user rearranges by dragging. A
// dragged child stays inside the parent and, passing the middle of a neighbour sideways, takes its place; the
// container puts it into its slot when the drag ends.
#pragma once
#include <vector>

#include "gui/toolkit/core/layout.h"
#include "gui/toolkit/core/update_list.h"
#include "gui/toolkit/core/widget.h"
#include "gui/toolkit/layout/drag_home.h"

namespace gui {

class CFlowLayout : public CLayout {
 public:
  CFlowLayout();

  void Layout(CWidget& widget) override;
  void ChildAdded(CWidget& widget, CWidget& child) override;
  void ChildRemoved(CWidget& widget, CWidget& child) override;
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
  class Watch : public CUpdateNode {
   public:
    Watch(CUpdateList* list, CFlowLayout* layout, CWidget& child, uint64_t mask)
        : CUpdateNode(list), layout_(layout), child_(&child), mask_(mask) {}
    void Run() override {
      if (CRefPtr<CWidget> child = child_.Lock(); layout_ && child) layout_->OnChildChanged(mask_, *child);
    }
    void Forget() { layout_ = nullptr; }

   private:
    CFlowLayout* layout_;
    CWeakPtr<CWidget> child_;
    uint64_t mask_;
  };
  // Only the child under the pointer is dragged (see DragHome::PointerDrags).
  void OnChildChanged(uint64_t mask, CWidget& child);
  void OnXMoved();
  void OnYMoved();
  void Swap(bool rightward, int32_t edge);

  int32_t start_x_ = 0, start_y_ = 0, gap_x_ = 0, gap_y_ = 0;
  CWeakPtr<CWidget> parent_;
  DragHome drag_;
  std::vector<CRefPtr<Watch>> watches_;
};

}  // namespace gui
