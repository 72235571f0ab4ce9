/*
 * Finds the firmware's graphics output and uses it in the power-on phase to clear the screen,
 * choose a mode, and save and restore the picture around a prompt. The functions look the output
 * up again on each call through LocateGraphicsOutput. CaptureScreen returns an owned pixel buffer,
 * and RestoreScreen later takes that buffer over; the width and height passed back must be those
 * of the capture, because they give the buffer its shape.
 */
#include "boot/post/screen.h"

#include "boot/context.h"
#include "boot/image/logo.h"
#include "boot/post/post_override.h"
#include "boot/post/power_on_screen.h"
#include "engine/text/screen.h"
#include "platform/system.h"
#include "platform/uefi/device_path.h"

namespace boot {

efi::GraphicsOutput* LocateGraphicsOutput() {
  uint64_t count = 0;
  efi::Handle* handles = nullptr;
  if (efi::IsError(platform::Boot().LocateHandleBuffer(
          efi::LocateSearch::ByProtocol, &efi::kGraphicsOutputProtocolGuid, nullptr, &count, &handles)))
    return nullptr;
  efi::GraphicsOutput* gop = nullptr;
  for (uint64_t i = 0; i < count && !gop; i++) {
    void* path = nullptr;
    if (efi::IsError(platform::Boot().HandleProtocol(handles[i], &efi::kDevicePathProtocolGuid, &path)) ||
        !path)
      continue;
    void* found = nullptr;
    if (!efi::IsError(platform::Boot().HandleProtocol(handles[i], &efi::kGraphicsOutputProtocolGuid, &found)))
      gop = static_cast<efi::GraphicsOutput*>(found);
  }
  // LocateHandleBuffer allocates the handle array for its caller, so it is freed here. The
  // protocol pointer does not lie in that array and stays usable.
  efi::Ignore(platform::Boot().FreePool(handles));
  if (gop) RememberGraphicsOutput(gop);
  return gop;
}

void ClearGopScreen() {
  efi::GraphicsOutput* gop = LocateGraphicsOutput();
  if (!gop || !gop->mode || !gop->mode->info) return;
  // VideoFill reads a single source pixel, so one black pixel is enough for the whole screen.
  efi::BltPixel black{0, 0, 0, 0};
  efi::Ignore(gop->Blt(gop, &black, efi::BltOperation::VideoFill, 0, 0, 0, 0,
                       gop->mode->info->horizontal_resolution, gop->mode->info->vertical_resolution, 0));
}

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
    // Asked for 1024 x 768, a mode of 800 x 600 scores 224 + 168 = 392 and one of 1280 x 1024
    // scores 256 + 256 = 512, so the smaller mode wins. The score is taken before info is freed,
    // since QueryMode allocates it for the caller.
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

engine::PoolPtr<efi::BltPixel> CaptureScreen(uint64_t width, uint64_t height) {
  efi::GraphicsOutput* gop = LocateGraphicsOutput();
  if (!BootCtx().quiet_boot_active || !gop || !width || !height) return {};
  // Rows are packed without padding, which matches the delta of 0 given to Blt. At 4 bytes a
  // pixel, 1024 x 768 takes 3,145,728 bytes.
  engine::PoolPtr<efi::BltPixel> pixels(
      static_cast<efi::BltPixel*>(engine::PoolAlloc(size_t(width) * size_t(height) * sizeof(efi::BltPixel))));
  if (!pixels) return {};
  if (efi::IsError(
          gop->Blt(gop, pixels.get(), efi::BltOperation::VideoToBltBuffer, 0, 0, 0, 0, width, height, 0)))
    return {};
  return pixels;
}

void RestoreScreen(engine::PoolPtr<efi::BltPixel> pixels, uint64_t width, uint64_t height) {
  efi::GraphicsOutput* gop = LocateGraphicsOutput();
  if (pixels) {
    SetScreenMode(efi::ScreenMode::kGraphics);
    uint64_t now_width = 0, now_height = 0;
    // The mode is set before the pixels are copied, because SetMode clears the visible screen.
    if (gop && GetScreenResolution(&now_width, &now_height) && (now_width != width || now_height != height))
      efi::Ignore(SetClosestGopMode(width, height));
    if (gop)
      efi::Ignore(
          gop->Blt(gop, pixels.get(), efi::BltOperation::BufferToVideo, 0, 0, 0, 0, width, height, 0));
  }
  // Without a graphics output the text screen is redrawn even in quiet boot, as no picture could
  // be put back.
  if (platform::Sys().table && platform::Sys().table->con_out && (!BootCtx().quiet_boot_active || !gop)) {
    engine::ClearScreenBuffer();
    ClearGopScreen();
    InvalidateBgrt();
    DrawTextPostScreen();
  }
}

}  // namespace boot
