// The logo's JPEG entry: one pool buffer of graphics-output pixels.
#include "boot/image/jpeg.h"

#include <cstring>

#include "engine/core/pool.h"
#include "platform/uefi/graphics_output.h"

namespace boot {
namespace {

constexpr uint8_t kFullChroma = 0x11, kQuarterChroma = 0x22;
constexpr uint64_t kLargestWorkingArea = 0x40000000;  // pixels, with each side rounded up to 16
constexpr uint64_t kMcuRounding = 16;
constexpr uint8_t kReservedByte = 0;

uint64_t RoundUp(uint64_t v) { return (v + kMcuRounding - 1) / kMcuRounding * kMcuRounding; }

}  // namespace

efi::Status DecodeJpeg(const void* image, size_t image_size, void** pixels, size_t* pixels_size,
                       uint32_t* height, uint32_t* width, uint32_t* row_width) {
  if (!image || !pixels || !pixels_size || !height || !width || !row_width) return EFI_INVALID_PARAMETER;
  JpegFrame frame;
  EFI_TRY(ScanJpeg({static_cast<const uint8_t*>(image), image_size}, &frame));
  uint8_t sampling = JpegSampling(frame);
  if (!JpegHasOneTableSet(frame) || (sampling != kFullChroma && sampling != kQuarterChroma))
    return EFI_UNSUPPORTED;
  if (RoundUp(frame.width) * RoundUp(frame.height) >= kLargestWorkingArea) return EFI_UNSUPPORTED;
  size_t needed = size_t(frame.width) * frame.height * sizeof(efi::BltPixel);
  bool own = *pixels == nullptr;
  if (!own && *pixels_size < needed) {
    *pixels_size = needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  void* buffer = own ? engine::PoolAlloc(needed) : *pixels;
  if (!buffer) return EFI_OUT_OF_RESOURCES;
  // What broken scan data does not reach stays black.
  std::memset(buffer, 0, needed);
  DecodeJpegFrame(frame, static_cast<uint32_t*>(buffer), frame.width, kReservedByte);
  *pixels = buffer;
  *pixels_size = needed;
  *height = frame.height;
  *width = *row_width = frame.width;
  return EFI_SUCCESS;
}

}  // namespace boot
