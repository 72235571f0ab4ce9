// Where the composed screen goes: copies rectangles of a full-screen ARGB image to the display.
#pragma once
#include <cstdint>

#include "gui/toolkit/core/geometry.h"

namespace gui {

class IDisplay {
 public:
  virtual ~IDisplay() = default;
  virtual uint32_t width() const = 0;
  virtual uint32_t height() const = 0;
  // `pixels` is a full-screen image `stride` pixels wide; `area` lies inside the screen.
  virtual void Blit(const uint32_t* pixels, uint32_t stride, const Rect& area) = 0;
  // The whole screen into `pixels` (width x height); false when the display cannot read back.
  virtual bool ReadBack(uint32_t* pixels) = 0;
};

}  // namespace gui
