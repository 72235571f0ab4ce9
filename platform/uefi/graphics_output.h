// EFI_GRAPHICS_OUTPUT_PROTOCOL.
#pragma once
#include "platform/uefi/system_table.h"

namespace efi {

enum class PixelFormat : uint32_t { RedGreenBlueReserved8, BlueGreenRedReserved8, BitMask, BltOnly };

struct PixelBitmask {
  uint32_t red, green, blue, reserved;
};

struct GraphicsOutputModeInformation {
  uint32_t version, horizontal_resolution, vertical_resolution;
  PixelFormat pixel_format;
  PixelBitmask pixel_information;
  uint32_t pixels_per_scan_line;
};
static_assert(sizeof(GraphicsOutputModeInformation) == 36);

struct GraphicsOutputMode {
  uint32_t max_mode, mode;
  GraphicsOutputModeInformation* info;
  uint64_t size_of_info;
  PhysicalAddress frame_buffer_base;
  uint64_t frame_buffer_size;
};

struct BltPixel {
  uint8_t blue, green, red, reserved;
};

enum class BltOperation : uint32_t { VideoFill, VideoToBltBuffer, BufferToVideo, VideoToVideo };

struct GraphicsOutput {
  Function<Status(GraphicsOutput*, uint32_t mode, uint64_t* size, GraphicsOutputModeInformation**)> QueryMode;
  Function<Status(GraphicsOutput*, uint32_t mode)> SetMode;
  Function<Status(GraphicsOutput*, BltPixel*, BltOperation, uint64_t source_x, uint64_t source_y,
                  uint64_t destination_x, uint64_t destination_y, uint64_t width, uint64_t height,
                  uint64_t delta)>
      Blt;
  GraphicsOutputMode* mode;
};

inline constexpr Guid kGraphicsOutputProtocolGuid = MakeGuid("9042A9DE-23DC-4A38-96FB-7ADED080516A");

}  // namespace efi
