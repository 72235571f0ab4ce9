#include "gui/toolkit/layout/list_layout.h"

#include <algorithm>

#include "gui/toolkit/core/geometry.h"
#include "gui/toolkit/core/widget.h"

namespace gui {

namespace {
// In the bottom-right placement a child keeps this far from the right edge, and this far left of an obstacle.
constexpr int32_t kRightEdgeGap = 10, kObstacleGap = 15;

// The height of the visible children's span with a margin above and below; 0 when they span nothing.
int32_t Extent(const CWidget& widget, int32_t margin, bool stop_at_hidden) {
  const auto& children = widget.children();
  if (children.empty()) return 0;
  const CWidget& first = *children.front();
  int32_t min_top = first.visible() ? first.top() : 0,
          max_bottom = first.visible() ? first.top() + first.height() : 0;
  for (const auto& child : children) {
    if (!child->visible()) {
      if (stop_at_hidden) break;
      continue;
    }
    min_top = std::min(min_top, child->top());
    max_bottom = std::max(max_bottom, child->top() + child->height());
  }
  return max_bottom == min_top ? 0 : max_bottom - min_top + 2 * margin;
}
}  // namespace

void CListLayout::ChildAdded(CWidget& widget, CWidget& child) {
  const auto& children = widget.children();
  bool known = std::any_of(order().begin(), order().end(),
                           [&](const CWeakPtr<CWidget>& w) { return w.get() == &child; });
  if (known || children.empty() || children.back().get() != &child || !child.visible() ||
      child.NoParentRelayout() || children.size() == 1) {
    COrderedLayout::ChildAdded(widget, child);
    return;
  }
  RememberChild(child);
  CWidget::LayoutScope scope(widget);
  if (vertical_)
    child.SetTop(next_);
  else
    child.SetLeft(next_);
  extent_ = next_ + (vertical_ ? child.height() : child.width());
  next_ = extent_ + spacing_;
  widget.FitToChildren();
}

void CListLayout::Layout(CWidget& widget) {
  int32_t pos = start_;
  extent_ = 0;
  next_ = start_;
  std::vector<CRefPtr<CWidget>> children = widget.children();
  for (auto& child : children) {
    if (!child->visible() || child->NoParentRelayout()) continue;
    // Children already in place are not touched: a relayout after one change costs little.
    if (vertical_) {
      if (child->top() != pos) child->SetTop(pos);
      pos += child->height();
    } else {
      if (child->left() != pos) child->SetLeft(pos);
      pos += child->width();
    }
    extent_ = pos;
    pos += spacing_;
  }
  next_ = pos;
}

void CTreeLayout::Layout(CWidget& widget) {
  int32_t y = start_y_;
  std::vector<CRefPtr<CWidget>> children = widget.children();
  for (auto& child : children) {
    if (!child->visible()) continue;
    child->SetPosition(start_x_ + kIndent, y);
    y += child->height() + gap_;
  }
  extent_ = Extent(widget, start_y_, false);
}

void CPlacementLayout::Layout(CWidget& widget) {
  std::vector<CRefPtr<CWidget>> children = widget.children();
  if (origin_ == PlacementOrigin::BottomRight) std::reverse(children.begin(), children.end());
  std::vector<Rect> placed;
  for (auto& child : children)
    if (child->NoParentRelayout())
      placed.push_back(Rect::At(child->left(), child->top(), child->width(), child->height()));
  for (auto& child : children) {
    if (child->NoParentRelayout()) continue;
    int32_t w = child->width(), h = child->height();
    bool bottom_right = origin_ == PlacementOrigin::BottomRight;
    int32_t x = bottom_right ? widget.width() - w - kRightEdgeGap : start_x_;
    int32_t y = bottom_right ? widget.height() - h : start_y_;
    // Every step moves past one obstacle of the row or begins a row below one, so the search ends after at
    // most one step per obstacle and row: (n + 1) rows of n steps and the last test.
    size_t most_steps = (placed.size() + 1) * (placed.size() + 1);
    for (size_t steps = 0; steps <= most_steps; steps++) {
      Rect candidate = Rect::At(x, y, w, h);
      auto hit =
          std::find_if(placed.begin(), placed.end(), [&](const Rect& r) { return r.Intersects(candidate); });
      if (hit == placed.end()) break;
      if (bottom_right) {
        x = hit->left - w - kObstacleGap;
        if (x < 0) x = start_x_, y = vertical_gap_ + hit->bottom;
      } else {
        x = horizontal_gap_ + hit->right;
        if (x + w > widget.width()) x = start_x_, y = vertical_gap_ + hit->bottom;
      }
    }
    child->SetPosition(x, y);
    placed.push_back(Rect::At(x, y, w, h));
  }
  extent_ = Extent(widget, start_y_, true);
}

}  // namespace gui
