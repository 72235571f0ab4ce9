// CRootContainer: the controller of the content layer, the widget covering the screen in which pages are
// shown. It also keeps the screen root, the pointer cursor and the tooltip.
#pragma once
#include "gui/toolkit/core/container.h"
#include "gui/toolkit/core/widget.h"

namespace gui {

class CRootContainer : public CContainer {
 public:
  static const ContainerKind kKind;
  CRootContainer() { SetKind(kKind); }

  CWidget* cursor() const { return cursor_.get(); }
  void SetCursor(CWidget* cursor) { cursor_ = cursor; }
  CWidget* tooltip() const { return tooltip_.get(); }
  void SetTooltip(CWidget* tooltip) { tooltip_ = tooltip; }

 private:
  CWeakPtr<CWidget> cursor_, tooltip_;
};

}  // namespace gui
