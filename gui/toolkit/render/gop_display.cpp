#include "gui/toolkit/render/gop_display.h"

namespace gui {

namespace {
constexpr uint64_t kBytesPerPixel = 4;
}

void CGopDisplay::Blit(const uint32_t* pixels, uint32_t stride, const Rect& area) {
  // Blt reads the buffer only, whatever its pointer type says; ARGB 8888 in memory is the Blt pixel order.
  auto* buffer = reinterpret_cast<efi::BltPixel*>(const_cast<uint32_t*>(pixels));
  efi::Ignore(gop_->Blt(gop_, buffer, efi::BltOperation::BufferToVideo, uint64_t(area.left),
                        uint64_t(area.top), uint64_t(area.left), uint64_t(area.top), uint64_t(area.width()),
                        uint64_t(area.height()), stride * kBytesPerPixel));
}

bool CGopDisplay::ReadBack(uint32_t* pixels) {
  auto* buffer = reinterpret_cast<efi::BltPixel*>(pixels);
  efi::Status status = gop_->Blt(gop_, buffer, efi::BltOperation::VideoToBltBuffer, 0, 0, 0, 0, width(),
                                 height(), width() * kBytesPerPixel);
  return !efi::IsError(status);
}

}  // namespace gui
