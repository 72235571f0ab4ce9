#include "gui/toolkit/layout/drag_home.h"

#include "gui/toolkit/control/styled_container.h"

namespace gui {

void DragHome::OnFrontOf(CWidget& child) {
  if (dragged.get() != &child) {
    dragged = &child;
    swapped = false;
    rehome = true;
  } else if (swapped) {
    swapped = false;
    rehome = true;
  }
  if (!rehome) return;
  home_x = child.left(), home_y = child.top();
  rehome = false;
}

bool DragHome::PointerDrags(CWidget& child) {
  CContainer* container = child.container();
  CStyledContainer* styled = container ? container->AsStyled() : nullptr;
  return styled && styled->behaviour() == PointerBehaviour::Drag && styled->drag().active();
}

void DragHome::Forget() {
  dragged = nullptr;
  swapped = false;
  rehome = true;
}

void DragHome::TakePlaceOf(CWidget& d, CWidget& neighbour) {
  displaced_x = neighbour.left(), displaced_y = neighbour.top();
  swapped = true;
  d.SetPosition(displaced_x, displaced_y);
  neighbour.SetPosition(home_x, home_y);
}

void DragHome::Settle() {
  if (CRefPtr<CWidget> d = dragged.Lock())
    swapped ? d->SetPosition(displaced_x, displaced_y) : d->SetPosition(home_x, home_y);
}

}  // namespace gui
