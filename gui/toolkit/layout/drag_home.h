// DragHome: where the dragged child of a drag-reorder layout belongs. Its home is recorded when the child
// comes to the front (a drag starts by raising it); passing a neighbour swaps it into the neighbour's place
// and sends the neighbour home.
#pragma once
#include <cstdint>

#include "gui/toolkit/core/widget.h"

namespace gui {

struct DragHome {
  CWeakPtr<CWidget> dragged;
  int32_t home_x = 0, home_y = 0, displaced_x = 0, displaced_y = 0;
  bool rehome = true, swapped = false;

  // The front notification: the last shown child of parent is the one dragged. A new child, or the first
  // front after a swap, records its place as the home.
  void OnFront(CWidget* parent);
  // The front notification of a child that the pointer drags (a press raised it and its drag tracker runs):
  // it is the dragged one. A new drag starts with no swap; a new child, or the first front after a swap,
  // records its place as the home.
  void OnFrontOf(CWidget& child);
  // The dragged child d takes neighbour's place and the neighbour takes d's home.
  void TakePlaceOf(CWidget& d, CWidget& neighbour);
  // Ends a drag: the dragged child goes into its slot. A swap whose front notification has not run yet has
  // not moved the home, so the slot is then the displaced place.
  void Settle();
  // After a drag has settled: no child is dragged until the next press raises one.
  void Forget();
};

}  // namespace gui
