// CStackLayout: one row or column whose children the user reorders by dragging. A dragged child stays inside
// the parent and, passing the middle of a neighbour, takes its place; the owner reads the new order when the
// drag ends. Any number of children take part. The dragged child is the one the pointer pressed, never
// merely the newest or the frontmost.
#pragma once
#include <vector>

#include "gui/toolkit/core/layout.h"
#include "gui/toolkit/core/update_list.h"
#include "gui/toolkit/layout/drag_home.h"

namespace gui {

class CStackLayout : public CLayout {
 public:
  static constexpr int32_t kNoExtent = -1;
  CStackLayout();

  void Layout(CWidget& widget) override;
  void ChildAdded(CWidget& widget, CWidget& child) override;
  void ChildRemoved(CWidget& widget, CWidget& child) override;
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
  class Watch : public CUpdateNode {
   public:
    Watch(CUpdateList* list, CStackLayout* layout, CWidget& child, uint64_t mask)
        : CUpdateNode(list), layout_(layout), child_(&child), mask_(mask) {}
    void Run() override {
      if (CRefPtr<CWidget> child = child_.Lock(); layout_ && child) layout_->OnChildChanged(mask_, *child);
    }
    void Forget() { layout_ = nullptr; }

   private:
    CStackLayout* layout_;
    CWeakPtr<CWidget> child_;
    uint64_t mask_;
  };
  // Only the child under the pointer is dragged: the moves of a layout pass, of a neighbour that a swap sent
  // home or of a settling drop are no drag, and move nothing else.
  void OnChildChanged(uint64_t mask, CWidget& child);
  void OnMoved();
  bool Swap(bool forward, int32_t edge);

  bool vertical_ = true;
  int32_t start_ = 0, spacing_ = 0, extent_ = kNoExtent;
  CWeakPtr<CWidget> parent_;
  DragHome drag_;
  std::vector<CRefPtr<Watch>> watches_;
};

}  // namespace gui
