#include "boot/post/screen.h"

#include "platform/system.h"

namespace boot {

efi::GraphicsOutput* LocateGraphicsOutput() {
  efi::GraphicsOutput* gop = nullptr;
  efi::SystemTable* table = platform::Sys().table;
  if (table && table->console_out_handle &&
      !efi::IsError(platform::Boot().HandleProtocol(
          table->console_out_handle, &efi::kGraphicsOutputProtocolGuid, reinterpret_cast<void**>(&gop))) &&
      gop)
    return gop;
  gop = nullptr;
  if (efi::IsError(platform::Boot().LocateProtocol(&efi::kGraphicsOutputProtocolGuid, nullptr,
                                                   reinterpret_cast<void**>(&gop))))
    return nullptr;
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
