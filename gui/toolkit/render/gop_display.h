// The display on firmware: the Graphics Output protocol in its current mode, written with Blt only.
#pragma once
#include "gui/toolkit/render/display.h"
#include "platform/uefi/graphics_output.h"

namespace gui {

class CGopDisplay : public IDisplay {
 public:
  explicit CGopDisplay(efi::GraphicsOutput* gop) : gop_(gop) {}
  uint32_t width() const override { return gop_->mode->info->horizontal_resolution; }
  uint32_t height() const override { return gop_->mode->info->vertical_resolution; }
  void Blit(const uint32_t* pixels, uint32_t stride, const Rect& area) override;
  bool ReadBack(uint32_t* pixels) override;

 private:
  efi::GraphicsOutput* gop_;
};

}  // namespace gui
