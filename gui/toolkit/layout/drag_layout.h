// CDragLayout: what the drag-reorder layouts share. It watches every child's moves and front notifications
// and hands those of the child that the pointer drags to the layout; the front notification first records
// the dragged child's home.
#pragma once
#include <cstdint>
#include <vector>

#include "gui/toolkit/control/styled_container.h"
#include "gui/toolkit/core/layout.h"
#include "gui/toolkit/core/update_list.h"
#include "gui/toolkit/core/widget.h"
#include "gui/toolkit/layout/drag_home.h"

namespace gui {

class CDragLayout : public CLayout {
 public:
  // The child takes the pointer and is watched; the parent lays itself out again.
  void ChildAdded(CWidget& widget, CWidget& child) override;
  // The child leaving gives the pointer back and is no longer dragged.
  void ChildRemoved(CWidget& widget, CWidget& child) override;

 protected:
  ~CDragLayout() override;

  // Sets how the child's control answers the pointer, dragged along both axes when it drags. Set on each
  // layout pass too: a child is announced while its control is still being built, before its styled base
  // exists.
  static void SetPointerBehaviour(CWidget& child, PointerBehaviour behaviour);
  // A move of the dragged child: `mask` is observe::kX or observe::kY.
  virtual void OnDraggedMoved(uint64_t mask) = 0;
  // Once the dragged child `d` is half its size past its home along `axis` (horizontal or vertical), it
  // takes the place of the first shown child before it whose middle its leading edge has crossed; the
  // front notification that the move raises then records the new home.
  void SwapWhenPastHalf(CWidget& d, DragAxis axis);

  CWeakPtr<CWidget> parent_;
  DragHome drag_;

 private:
  class Watch : public CUpdateNode {
   public:
    Watch(CUpdateList* list, CDragLayout* layout, CWidget& child, uint64_t mask)
        : CUpdateNode(list), layout_(layout), child_(&child), mask_(mask) {}
    void Run() override {
      if (CRefPtr<CWidget> child = child_.Lock(); layout_ && child) layout_->OnChildChanged(mask_, *child);
    }
    void Forget() { layout_ = nullptr; }

   private:
    CDragLayout* layout_;
    CWeakPtr<CWidget> child_;
    uint64_t mask_;
  };
  // Only the child under the pointer is dragged (see DragHome::PointerDrags): the moves of a layout pass, of
  // a neighbour that a swap sent home or of a settling drop are no drag, and move nothing else.
  void OnChildChanged(uint64_t mask, CWidget& child);

  std::vector<CRefPtr<Watch>> watches_;
};

}  // namespace gui
