// CLayout: places the children of one widget. The widget holds its layout; the layout sees the widget only
// during a call.
#pragma once
#include <cstdint>

#include "gui/toolkit/core/ref_counted.h"

namespace gui {

class CWidget;

class CLayout : public CRefCounted {
 public:
  virtual void Layout(CWidget& widget) {}
  virtual void ChildAdded(CWidget& widget, CWidget& child) {}
  // Called once the child has left the widget, while it is still whole.
  virtual void ChildRemoved(CWidget& widget, CWidget& child) {}

  // Grid parameters (tree, placement and flow layouts).
  virtual void SetStartX(int32_t x) {}
  virtual void SetStartY(int32_t y) {}
  virtual void SetHorizontalGap(int32_t gap) {}
  virtual void SetVerticalGap(int32_t gap) {}
  // Linear parameters (list and stack layouts).
  virtual void SetVertical(bool vertical) {}
  virtual void SetStartOffset(int32_t offset) {}
  virtual void SetSpacing(int32_t spacing) {}
  // Puts the children back in the order in which they were added (after one came to the front).
  virtual void RestoreOrder(CWidget& widget) {}

 protected:
  ~CLayout() override = default;
};

}  // namespace gui
