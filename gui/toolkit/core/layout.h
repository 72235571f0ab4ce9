// CLayout: places the children of one widget. The widget holds its layout; the layout sees the widget only
// during a call.
#pragma once
#include "gui/toolkit/core/ref_counted.h"

namespace gui {

class CWidget;

class CLayout : public CRefCounted {
 public:
  virtual void Layout(CWidget& widget) {}
  virtual void ChildAdded(CWidget& widget, CWidget& child) {}
  // Called before the child leaves the widget, while it is still whole.
  virtual void ChildRemoved(CWidget& widget, CWidget& child) {}

 protected:
  ~CLayout() override = default;
};

}  // namespace gui
