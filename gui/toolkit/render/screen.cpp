#include "gui/toolkit/render/screen.h"

namespace gui {

void CScreen::BlitRects(std::span<const Rect> areas, const uint32_t* pixels, uint32_t stride) {
  Rect screen = Rect::At(0, 0, int32_t(width()), int32_t(height()));
  for (const Rect& area : areas) {
    Rect r = area.Intersect(screen);
    if (!r.empty()) display_.Blit(pixels, stride, r);
  }
}

void CScreen::Save() {
  saved_.clear();
  std::vector<uint32_t> copy(size_t(width()) * height());
  if (copy.empty() || !display_.ReadBack(copy.data())) return;
  saved_ = std::move(copy);
  saved_width_ = width();
  saved_height_ = height();
}

void CScreen::Restore() {
  if (saved_.empty() || width() != saved_width_ || height() != saved_height_) return;
  display_.Blit(saved_.data(), saved_width_, Rect::At(0, 0, int32_t(saved_width_), int32_t(saved_height_)));
}

}  // namespace gui
