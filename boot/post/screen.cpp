#include "boot/post/screen.h"

#include "boot/post/post_override.h"
#include "platform/system.h"

namespace boot {

efi::GraphicsOutput* LocateGraphicsOutput() {
  efi::GraphicsOutput* gop = nullptr;
  efi::SystemTable* table = platform::Sys().table;
  if (table && table->console_out_handle &&
      !efi::IsError(platform::Boot().HandleProtocol(
          table->console_out_handle, &efi::kGraphicsOutputProtocolGuid, reinterpret_cast<void**>(&gop))) &&
      gop) {
    RememberGraphicsOutput(gop);
    return gop;
  }
  gop = nullptr;
  if (efi::IsError(platform::Boot().LocateProtocol(&efi::kGraphicsOutputProtocolGuid, nullptr,
                                                   reinterpret_cast<void**>(&gop))))
    return nullptr;
  RememberGraphicsOutput(gop);
  return gop;
}

void ClearGopScreen() {
  efi::GraphicsOutput* gop = LocateGraphicsOutput();
  if (!gop || !gop->mode || !gop->mode->info) return;
  efi::BltPixel black{0, 0, 0, 0};
  efi::Ignore(gop->Blt(gop, &black, efi::BltOperation::VideoFill, 0, 0, 0, 0,
                       gop->mode->info->horizontal_resolution, gop->mode->info->vertical_resolution, 0));
}

}  // namespace boot

namespace boot {

bool GetScreenResolution(uint64_t* width, uint64_t* height) {
  efi::GraphicsOutput* gop = LocateGraphicsOutput();
  if (!gop || !gop->mode || !gop->mode->info) return false;
  *width = gop->mode->info->horizontal_resolution;
  *height = gop->mode->info->vertical_resolution;
  return true;
}

efi::Status SetClosestGopMode(uint64_t width, uint64_t height) {
  efi::GraphicsOutput* gop = LocateGraphicsOutput();
  if (!gop || !gop->mode) return EFI_NOT_FOUND;
  uint64_t best_distance = ~uint64_t(0);
  uint32_t best = 0;
  bool found = false;
  for (uint32_t mode = 0; mode < gop->mode->max_mode; mode++) {
    uint64_t size = 0;
    efi::GraphicsOutputModeInformation* info = nullptr;
    if (efi::IsError(gop->QueryMode(gop, mode, &size, &info)) || !info) continue;
    auto distance = [](uint64_t a, uint64_t b) { return a > b ? a - b : b - a; };
    uint64_t d = distance(info->horizontal_resolution, width) + distance(info->vertical_resolution, height);
    efi::Ignore(platform::Boot().FreePool(info));
    if (d <= best_distance) {
      best_distance = d;
      best = mode;
      found = true;
    }
  }
  if (!found) return EFI_NOT_FOUND;
  return gop->SetMode(gop, best);
}

}  // namespace boot
