#include "gui/toolkit/layout/drag_home.h"

namespace gui {

void DragHome::OnFront(CWidget* parent) {
  if (!parent) return;
  CWidget* last = nullptr;
  for (size_t i = parent->children().size(); i-- > 0;)
    if (parent->children()[i]->visible()) {
      last = parent->children()[i].get();
      break;
    }
  if (!last) return;
  if (last != dragged.get()) {
    dragged = last;
    rehome = true;
  } else if (swapped) {
    swapped = false;
    rehome = true;
  }
  if (!rehome) return;
  home_x = last->left(), home_y = last->top();
  rehome = false;
}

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
