// CListLayout: children in one row or one column from a start offset with a spacing between them. Hidden
// children and children that keep their own place take no room.
#pragma once
#include "gui/toolkit/layout/ordered_layout.h"

namespace gui {

class CListLayout : public COrderedLayout {
 public:
  void Layout(CWidget& widget) override;
  // A child appended at the end is placed after the others without moving them.
  void ChildAdded(CWidget& widget, CWidget& child) override;
  void SetVertical(bool vertical) override { vertical_ = vertical; }
  void SetStartOffset(int32_t offset) override { start_ = offset; }
  void SetSpacing(int32_t spacing) override { spacing_ = spacing; }
  // The far edge of the last placed child (0 without one).
  int32_t extent() const { return extent_; }

 protected:
  ~CListLayout() override = default;

 private:
  bool vertical_ = true;
  int32_t start_ = 0, spacing_ = 0, extent_ = 0;
  int32_t next_ = 0;  // where the next appended child goes
};

// CTreeLayout: the indented column of a tree node, with the height of its content.
class CTreeLayout : public COrderedLayout {
 public:
  static constexpr int32_t kIndent = 20;
  static constexpr int32_t kNotLaidOut = -1;
  void Layout(CWidget& widget) override;
  void SetStartX(int32_t x) override { start_x_ = x; }
  void SetStartY(int32_t y) override { start_y_ = y; }
  void SetVerticalGap(int32_t gap) override { gap_ = gap; }
  int32_t extent() const { return extent_; }

 protected:
  ~CTreeLayout() override = default;

 private:
  int32_t start_x_ = 0, start_y_ = 0, gap_ = 0, extent_ = kNotLaidOut;
};

// CPlacementLayout: children placed left to right (or from the bottom-right corner) around the children that
// keep a fixed place, wrapping into new rows.
enum class PlacementOrigin : uint32_t { TopLeft = 0, BottomRight = 3 };

class CPlacementLayout : public COrderedLayout {
 public:
  static constexpr int32_t kNotLaidOut = -1;
  void Layout(CWidget& widget) override;
  void SetStartX(int32_t x) override { start_x_ = x; }
  void SetStartY(int32_t y) override { start_y_ = y; }
  void SetHorizontalGap(int32_t gap) override { horizontal_gap_ = gap; }
  void SetVerticalGap(int32_t gap) override { vertical_gap_ = gap; }
  void SetOrigin(PlacementOrigin origin) { origin_ = origin; }
  int32_t extent() const { return extent_; }

 protected:
  ~CPlacementLayout() override = default;

 private:
  int32_t start_x_ = 0, start_y_ = 0, horizontal_gap_ = 0, vertical_gap_ = 0, extent_ = kNotLaidOut;
  PlacementOrigin origin_ = PlacementOrigin::TopLeft;
};

}  // namespace gui
