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

 protected:
  ~COrderedLayout() override = default;

 private:
  std::vector<CWeakPtr<CWidget>> order_;
};

}  // namespace gui
