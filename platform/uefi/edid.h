// EDID Active on a graphics output handle: the display's EDID block as the firmware read it.
#pragma once
#include "platform/uefi/system_table.h"

namespace efi {

struct EdidActive {
  uint32_t size_of_edid;
  uint8_t* edid;
};
static_assert(offsetof(EdidActive, edid) == 8);
inline constexpr Guid kEdidActiveProtocolGuid = MakeGuid("BD8C1056-9F36-44EC-92A8-A6337F817986");

}  // namespace efi
