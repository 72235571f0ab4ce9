// The order list that the tree, list and placement layouts share: the children in the order in which they
// were added, so that a child that came to the front can be put back. Removed children leave the list.
#pragma once
#include <vector>

#include "gui/toolkit/core/layout.h"

namespace gui {

class COrderedLayout : public CLayout {
 public:
  void ChildAdded(CWidget& widget, CWidget& child) override;
  void ChildRemoved(CWidget& widget, CWidget& child) override;
  void RestoreOrder(CWidget& widget) override;
  void RememberChild(CWidget& child);
  const std::vector<CWeakPtr<CWidget>>& order() const { return order_; }
  // The index in the order list of the child that holds the focus, or kNoFocusedChild.
  static constexpr int32_t kNoFocusedChild = -1;
  int32_t focused_child() const { return focused_child_; }
  // Takes `child`'s index when the order list holds it; otherwise the index stays.
  void SetFocusedChild(const CWidget* child);

 protected:
  ~COrderedLayout() override = default;

 private:
  std::vector<CWeakPtr<CWidget>> order_;
  int32_t focused_child_ = kNoFocusedChild;
};

}  // namespace gui
