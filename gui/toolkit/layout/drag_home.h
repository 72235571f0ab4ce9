// DragHome: where the dragged child of a drag-reorder layout belongs. The dragged child is the one the
// pointer pressed; its home is recorded when it comes to the front (a drag starts by raising it); passing
// a neighbour swaps it into the neighbour's place and sends the neighbour home.
#pragma once
#include <cstdint>

#include "gui/toolkit/core/widget.h"

namespace gui {

struct DragHome {
  CWeakPtr<CWidget> dragged;
  int32_t home_x = 0, home_y = 0, displaced_x = 0, displaced_y = 0;
  bool rehome = true, swapped = false;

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
  // Whether the pointer drags the child now: a press on its control raised it and started its drag
  // tracker, which runs until the release. Moves of any other kind (a layout pass, a neighbour sent home
  // by a swap, a drop settling) are no drag.
  static bool PointerDrags(CWidget& child);
};

}  // namespace gui
