// Rectangles in whole pixels: {left, top, right, bottom}, right and bottom exclusive.
#pragma once
#include <algorithm>
#include <cstdint>

namespace gui {

// Integer rectangle arithmetic that keeps edges, not sizes, so intersection and union are a min or
// max per edge. A rectangle with right <= left or bottom <= top counts as empty.
struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;

  static Rect At(int32_t x, int32_t y, int32_t width, int32_t height) {
    return {x, y, x + width, y + height};
  }
  int32_t width() const { return right - left; }
  int32_t height() const { return bottom - top; }
  bool empty() const { return right <= left || bottom <= top; }
  bool Contains(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
  bool Contains(const Rect& r) const {
    return r.left >= left && r.top >= top && r.right <= right && r.bottom <= bottom;
  }
  bool Intersects(const Rect& r) const { return !empty() && !r.empty() && !Intersect(r).empty(); }
  // Rectangles that do not meet give inverted edges, not zeros: {0, 0, 10, 10} with {20, 0, 30,
  // 10} gives {20, 0, 10, 10}, width -10, which empty() catches.
  Rect Intersect(const Rect& r) const {
    return {std::max(left, r.left), std::max(top, r.top), std::min(right, r.right),
            std::min(bottom, r.bottom)};
  }
  Rect Union(const Rect& r) const {
    // An empty side is left out; otherwise a default {0, 0, 0, 0} would stretch the result to the
    // origin.
    if (empty()) return r;
    if (r.empty()) return *this;
    return {std::min(left, r.left), std::min(top, r.top), std::max(right, r.right),
            std::max(bottom, r.bottom)};
  }
  Rect Inflate(int32_t by) const { return {left - by, top - by, right + by, bottom + by}; }
  Rect Offset(int32_t dx, int32_t dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
  bool operator==(const Rect&) const = default;
};

}  // namespace gui
