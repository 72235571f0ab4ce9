// The board's display: a graphics output wrapper, reinstalled on each handle in place of the stock one, whose
// mode numbers map onto the real ones (see mode_map.h). Blt and the frame buffer are the real ones.
//
// Reinstalling makes the firmware disconnect and reconnect the drivers that opened the old interface (the
// graphics console, and through it the console splitter), so they rebuild their mode lists from the wrapper.
#include <new>

#include "platform/system.h"
#include "platform/uefi/graphics_output.h"
#include "refboard/common/board.h"
#include "refboard/common/modules.h"
#include "refboard/display/mode_map.h"

namespace {

using board::Log;

struct Wrapper {
  efi::GraphicsOutput interface;  // first: callers hold a pointer to it
  efi::GraphicsOutputMode mode;
  efi::GraphicsOutput* real;
  board::ModeMap map;
};

constexpr size_t kMaxWrappers = 4;
constexpr int kPasses = 2;  // a reconnect may reorder another handle's list; look once more
alignas(Wrapper) uint8_t wrapper_storage[kMaxWrappers][sizeof(Wrapper)];
size_t wrapper_count;

Wrapper* WrapperOf(efi::GraphicsOutput* interface) {
  for (size_t i = 0; i < wrapper_count; i++) {
    auto* w = reinterpret_cast<Wrapper*>(wrapper_storage[i]);
    if (&w->interface == interface) return w;
  }
  return nullptr;
}

// Mirrors the real mode record; callers read it without calling us. A driver that kept the real interface may
// switch modes behind our back, so every call refreshes the mirror.
void Sync(Wrapper& w) {
  const efi::GraphicsOutputMode& real = *w.real->mode;
  w.mode = real;
  w.mode.mode = w.map.FromReal(real.mode);
}

efi::Status QueryMode(efi::GraphicsOutput* self, uint32_t mode, uint64_t* size,
                      efi::GraphicsOutputModeInformation** info) {
  Wrapper& w = *WrapperOf(self);
  Sync(w);
  if (mode >= w.real->mode->max_mode) return EFI_INVALID_PARAMETER;
  return w.real->QueryMode(w.real, w.map.ToReal(mode), size, info);
}

efi::Status SetMode(efi::GraphicsOutput* self, uint32_t mode) {
  Wrapper& w = *WrapperOf(self);
  if (mode >= w.real->mode->max_mode) return EFI_UNSUPPORTED;
  efi::Status s = w.real->SetMode(w.real, w.map.ToReal(mode));
  Sync(w);
  return s;
}

efi::Status Blt(efi::GraphicsOutput* self, efi::BltPixel* buffer, efi::BltOperation operation,
                uint64_t source_x, uint64_t source_y, uint64_t destination_x, uint64_t destination_y,
                uint64_t width, uint64_t height, uint64_t delta) {
  Wrapper& w = *WrapperOf(self);
  Sync(w);
  return w.real->Blt(w.real, buffer, operation, source_x, source_y, destination_x, destination_y, width,
                     height, delta);
}

board::Resolution QueryResolution(efi::GraphicsOutput* gop, uint32_t mode) {
  uint64_t size = 0;
  efi::GraphicsOutputModeInformation* info = nullptr;
  if (efi::IsError(gop->QueryMode(gop, mode, &size, &info)) || !info) return {};
  board::Resolution r{info->horizontal_resolution, info->vertical_resolution};
  efi::Ignore(platform::Boot().FreePool(info));
  return r;
}

board::ModeMap MapOf(efi::GraphicsOutput* gop) {
  board::Resolution modes[board::ModeMap::kMaxModes];
  uint32_t count =
      gop->mode->max_mode < board::ModeMap::kMaxModes ? gop->mode->max_mode : board::ModeMap::kMaxModes;
  for (uint32_t i = 0; i < count; i++) modes[i] = QueryResolution(gop, i);
  return board::ModeMap({modes, count});
}

// Returns the wrapper when it wrapped the interface on `handle`.
const Wrapper* WrapHandle(efi::Handle handle) {
  auto* gop = board::HandleProtocol<efi::GraphicsOutput>(handle, efi::kGraphicsOutputProtocolGuid);
  if (!gop || WrapperOf(gop) || !gop->mode) return nullptr;
  board::ModeMap map = MapOf(gop);
  if (map.identity() || wrapper_count == kMaxWrappers) return nullptr;
  auto* w = new (wrapper_storage[wrapper_count]) Wrapper{
      .interface = {.QueryMode = efi::kPublished<&QueryMode>,
                    .SetMode = efi::kPublished<&SetMode>,
                    .Blt = efi::kPublished<&Blt>,
                    .mode = nullptr},
      .mode = {},
      .real = gop,
      .map = map,
  };
  w->interface.mode = &w->mode;
  Sync(*w);
  wrapper_count++;
  efi::Status s = platform::Boot().ReinstallProtocolInterface(handle, &efi::kGraphicsOutputProtocolGuid, gop,
                                                              &w->interface);
  if (efi::IsError(s)) {
    wrapper_count--;
    Log("display: the wrapper could not be installed (status %llx)\n", (unsigned long long)s);
    return nullptr;
  }
  return w;
}

void LogFirstDesignWidthMode() {
  auto* gop = board::LocateProtocol<efi::GraphicsOutput>(efi::kGraphicsOutputProtocolGuid);
  if (!gop) return Log("display: no graphics output\n");
  for (uint32_t i = 0; i < gop->mode->max_mode; i++) {
    board::Resolution r = QueryResolution(gop, i);
    if (r.width != board::kDesignResolution.width) continue;
    return Log("display: first %u-wide mode is %u: %ux%u\n", r.width, i, r.width, r.height);
  }
  Log("display: no %u-wide mode\n", board::kDesignResolution.width);
}

}  // namespace

namespace board {
efi::Status StartDisplay(efi::Handle image, efi::SystemTable* table) {
  for (int pass = 0; pass < kPasses; pass++) {
    board::HandleBuffer handles(efi::kGraphicsOutputProtocolGuid);
    for (efi::Handle h : handles)
      if (const Wrapper* w = WrapHandle(h))
        Log("display: wrapped the graphics output of handle %p: real modes %u and %u trade places\n", h,
            w->map.swapped_wide(), w->map.swapped_design());
  }
  LogFirstDesignWidthMode();
  return EFI_SUCCESS;
}
}  // namespace board
