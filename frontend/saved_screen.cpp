#include "frontend/saved_screen.h"

#include "boot/post/screen.h"
#include "platform/system.h"

namespace frontend {

CSavedScreen::CSavedScreen() {
  void* found = nullptr;
  if (efi::IsError(platform::Boot().LocateProtocol(&efi::kGraphicsOutputProtocolGuid, nullptr, &found)))
    return;
  gop_ = static_cast<efi::GraphicsOutput*>(found);
  width_ = gop_->mode->info->horizontal_resolution;
  height_ = gop_->mode->info->vertical_resolution;
  pixels_.resize(size_t(width_) * height_);
  if (efi::IsError(gop_->Blt(gop_, pixels_.data(), efi::BltOperation::VideoToBltBuffer, 0, 0, 0, 0, width_,
                             height_, 0)))
    pixels_.clear();
}
CSavedScreen::~CSavedScreen() {
  if (!gop_) return;
  efi::Ignore(boot::SetClosestGopMode(width_, height_));
  if (pixels_.empty()) return;
  uint32_t width = gop_->mode->info->horizontal_resolution, height = gop_->mode->info->vertical_resolution;
  if (width != width_ || height != height_) return;
  efi::Ignore(
      gop_->Blt(gop_, pixels_.data(), efi::BltOperation::BufferToVideo, 0, 0, 0, 0, width_, height_, 0));
}

}  // namespace frontend
