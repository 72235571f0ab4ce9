// CScreen: the thin layer over the display: copies rectangles of the composed image, saves and restores the
// whole screen.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "gui/toolkit/core/geometry.h"
#include "gui/toolkit/render/display.h"

namespace gui {

class CScreen {
 public:
  explicit CScreen(IDisplay& display) : display_(display) {}
  uint32_t width() const { return display_.width(); }
  uint32_t height() const { return display_.height(); }
  IDisplay& display() { return display_; }

  void BlitRects(std::span<const Rect> areas, const uint32_t* pixels, uint32_t stride);
  void Save();
  // Puts the saved screen back while the display has the size it was saved at; a buffer of another size
  // would not cover the screen, or not fit it.
  void Restore();
  bool HasSaved() const { return !saved_.empty(); }

 private:
  IDisplay& display_;
  std::vector<uint32_t> saved_;
  uint32_t saved_width_ = 0, saved_height_ = 0;
};

}  // namespace gui
