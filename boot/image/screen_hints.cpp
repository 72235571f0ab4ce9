#include "boot/image/screen_hints.h"

#include <cstring>

#include "boot/image/bmp.h"
#include "boot/image/logo.h"
#include "boot/post/screen.h"
#include "boot/variables.h"
#include "engine/core/firmware.h"
#include "engine/core/pool.h"
#include "platform/byte_reader.h"
#include "platform/system.h"
#include "platform/uefi/board_services.h"
#include "platform/uefi/device_path.h"
#include "platform/uefi/edid.h"
#include "platform/uefi/firmware_volume.h"

namespace boot {
namespace {

constexpr size_t kQuietBootByte = 80, kPasswordRecordSize = 81;
constexpr uint8_t kScaledQuietBoot = 2;
// The first detailed timing of an EDID block and the feature bit that says it is the preferred one.
constexpr size_t kFeatureByte = 24, kHorizontalLow = 56, kHorizontalHigh = 58, kVerticalLow = 59,
                 kVerticalHigh = 61, kEdidBytesNeeded = kVerticalHigh + 1;
constexpr uint8_t kPreferredTimingBit = 0x02, kHighNibble = 0xF0;
constexpr uint32_t kFallbackWidth = 1024, kFallbackHeight = 768;
constexpr uint32_t kNoMode = 255;
constexpr uint64_t kLargeScreenWidth = 3840, kLargeScreenHeight = 2160;
constexpr size_t kShowHintByte = 7;
constexpr size_t kBmpHeaderSize = 54, kBmpFileSizeAt = 2;
constexpr efi::Guid kBoardSwitchesGuid = efi::MakeGuid("0024FD50-3BC1-436C-BDDD-2C92515C1285");

// The first graphics output whose handle also has a device path: a display, not a console splitter.
efi::GraphicsOutput* DisplayGraphicsOutput(efi::Handle* handle) {
  uint64_t count = 0;
  efi::Handle* handles = nullptr;
  if (efi::IsError(platform::Boot().LocateHandleBuffer(
          efi::LocateSearch::ByProtocol, &efi::kGraphicsOutputProtocolGuid, nullptr, &count, &handles)))
    return nullptr;
  efi::GraphicsOutput* found = nullptr;
  for (uint64_t i = 0; i < count && !found; i++) {
    void* path = nullptr;
    if (efi::IsError(platform::Boot().HandleProtocol(handles[i], &efi::kDevicePathProtocolGuid, &path)) ||
        efi::IsError(platform::Boot().HandleProtocol(handles[i], &efi::kGraphicsOutputProtocolGuid,
                                                     reinterpret_cast<void**>(&found))))
      found = nullptr;
    else
      *handle = handles[i];
  }
  efi::Ignore(platform::Boot().FreePool(handles));
  return found;
}

void ClearScreen(efi::GraphicsOutput* gop) {
  if (!gop->mode || !gop->mode->info) return;
  efi::BltPixel black{0, 0, 0, 0};
  efi::Ignore(gop->Blt(gop, &black, efi::BltOperation::VideoFill, 0, 0, 0, 0,
                       gop->mode->info->horizontal_resolution, gop->mode->info->vertical_resolution, 0));
}

bool IsLargeScreen() {
  uint64_t w = 0, h = 0;
  return GetScreenResolution(&w, &h) && (w >= kLargeScreenWidth || h >= kLargeScreenHeight);
}

bool HintSwitchedOff() {
  OwnedVariable board = ReadVariable(u"SIBoardItemControl", kBoardSwitchesGuid);
  return board.size > kShowHintByte && board.data.get()[kShowHintByte] == 0;
}

engine::PoolPtr<uint8_t> ReadHintPicture(size_t* size) {
  void* file = nullptr;
  *size = 0;
  if (efi::IsError(engine::ReadFirmwareFileRawSection(kLargeScreenHintFileGuid, &file, size))) return {};
  return engine::PoolPtr<uint8_t>(static_cast<uint8_t*>(file));
}

void DrawHint(const uint8_t* picture, size_t size) {
  SetLogoDrawMode(false, true);
  uint64_t w = 0, h = 0;
  efi::Ignore(DrawLogoImage(picture, size, LogoAlignment::CentreBottom, 0, 0, true, &w, &h));
  SetLogoDrawMode(false, false);
}

}  // namespace

void SelectLogoGopMode() {
  efi::Handle handle = nullptr;
  efi::GraphicsOutput* gop = DisplayGraphicsOutput(&handle);
  if (!gop || !gop->mode) return;
  uint32_t native_w = 0, native_h = 0;
  efi::EdidActive* edid = nullptr;
  if (!efi::IsError(platform::Boot().HandleProtocol(handle, &efi::kEdidActiveProtocolGuid,
                                                    reinterpret_cast<void**>(&edid))) &&
      edid) {
    OwnedVariable passwords = ReadSetupVariable(setup_variable::kPasswords);
    if (passwords.size < kPasswordRecordSize || passwords.data.get()[kQuietBootByte] != kScaledQuietBoot) {
      ClearScreen(gop);
      return;
    }
    // A block too short for its first detailed timing leaves the size unknown.
    platform::ByteReader block(edid->edid, edid->size_of_edid);
    if (block.Fits(0, kEdidBytesNeeded) && (block.PeekAt<uint8_t>(kFeatureByte) & kPreferredTimingBit)) {
      native_w = uint32_t(block.PeekAt<uint8_t>(kHorizontalHigh) & kHighNibble) << 4 |
                 block.PeekAt<uint8_t>(kHorizontalLow);
      native_h = uint32_t(block.PeekAt<uint8_t>(kVerticalHigh) & kHighNibble) << 4 |
                 block.PeekAt<uint8_t>(kVerticalLow);
    }
  }
  uint32_t exact = kNoMode, aspect = kNoMode, fallback = kNoMode;
  uint32_t widths[3] = {}, heights[3] = {};
  for (uint32_t m = 0; m < gop->mode->max_mode; m++) {
    uint64_t size = 0;
    efi::GraphicsOutputModeInformation* info = nullptr;
    if (efi::IsError(gop->QueryMode(gop, m, &size, &info)) || !info) continue;
    uint32_t w = info->horizontal_resolution, h = info->vertical_resolution;
    efi::Ignore(platform::Boot().FreePool(info));
    auto note = [&](uint32_t& slot, size_t k) {
      slot = m;
      widths[k] = w;
      heights[k] = h;
    };
    if (native_w && native_h) {
      if (w == native_w && h == native_h) note(exact, 0);
      if (uint64_t(w) * native_h == uint64_t(h) * native_w) note(aspect, 1);
    }
    if (w == kFallbackWidth && h == kFallbackHeight) note(fallback, 2);
  }
  size_t k = exact != kNoMode ? 0 : aspect != kNoMode ? 1 : fallback != kNoMode ? 2 : 3;
  if (k == 3) return;
  // The mode is set through the console's graphics output, which passes it on to the display, so that
  // the console and every later drawing know the new size.
  uint64_t current_w = 0, current_h = 0;
  if (!GetScreenResolution(&current_w, &current_h) || current_w != widths[k] || current_h != heights[k])
    efi::Ignore(SetClosestGopMode(widths[k], heights[k]));
  ClearGopScreen();
}

uint64_t SelectLogoGopModeHook(void*, uint64_t) {
  SelectLogoGopMode();
  return 0;
}

uint64_t DrawLargeScreenHintHook(void*, uint64_t) {
  if (!IsLargeScreen()) return 0;
  size_t size = 0;
  engine::PoolPtr<uint8_t> picture = ReadHintPicture(&size);
  if (picture) DrawHint(picture.get(), size);
  return 0;
}

uint64_t EraseLargeScreenHintHook(void*, uint64_t) {
  if (!IsLargeScreen() || !HintSwitchedOff()) return 0;
  size_t size = 0;
  engine::PoolPtr<uint8_t> picture = ReadHintPicture(&size);
  // A picture without room for its pixels after the header draws nothing.
  if (!picture || size <= kBmpHeaderSize) return 0;
  std::memset(picture.get() + kBmpHeaderSize, 0, size - kBmpHeaderSize);
  DrawHint(picture.get(), size);
  return 0;
}

efi::Status ShowOemLogo() {
  efi::OemLogoProvider* provider = nullptr;
  EFI_TRY(
      platform::Boot().LocateProtocol(&kOemLogoProviderGuid, nullptr, reinterpret_cast<void**>(&provider)));
  if (!provider) return EFI_NOT_FOUND;
  int64_t x = 0, y = 0;
  const void* bmp = nullptr;
  if (!efi::IsError(provider->Get(&x, &y, &bmp)) && bmp) {
    // The provider gives no size: the picture's own header does (the decoder checks it against itself).
    platform::ByteReader header(bmp, kBmpHeaderSize);
    if (header.PeekAt<uint8_t>(0) == 'B' && header.PeekAt<uint8_t>(1) == 'M') {
      size_t size = header.PeekAt<uint32_t>(kBmpFileSizeAt);
      void* pixels = nullptr;
      size_t pixels_size = 0;
      uint64_t width = 0, height = 0;
      if (!efi::IsError(DecodeBmp(bmp, size, &pixels, &pixels_size, &height, &width))) {
        engine::PoolPtr<efi::BltPixel> owned(static_cast<efi::BltPixel*>(pixels));
        BltLogo(owned.get(), LogoAlignment::AtPosition, width, height, x, y, width);
      }
    }
  }
  return provider->Done(provider);
}

}  // namespace boot
