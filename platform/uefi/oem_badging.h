// OEM Badging: other drivers' images for the power-on screen, one per instance number, each with its own
// placement. The caller frees the image data (pool).
#pragma once
#include "platform/uefi/system_table.h"

namespace efi {

struct OemBadging {
  Function<Status(OemBadging*, uint32_t* instance, uint32_t* format, uint8_t** image, uint64_t* size,
                  uint32_t* attribute, uint64_t* x, uint64_t* y)>
      GetImage;
};
inline constexpr Guid kOemBadgingProtocolGuid = MakeGuid("170E13C0-BF1B-4218-871D-2ABDC6F887BC");

}  // namespace efi
