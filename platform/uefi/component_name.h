// EFI_COMPONENT_NAME_PROTOCOL and EFI_COMPONENT_NAME2_PROTOCOL (same layout; language codes differ).
#pragma once
#include "platform/uefi/block_io.h"
#include "platform/uefi/system_table.h"

namespace efi {

struct ComponentName {
  Function<Status(const ComponentName*, const char* language, Char16** driver_name)> GetDriverName;
  Function<Status(const ComponentName*, Handle controller, Handle child, const char* language,
                  Char16** controller_name)>
      GetControllerName;
  const char* supported_languages;
};
static_assert(sizeof(ComponentName) == 24);

inline constexpr Guid kComponentNameProtocolGuid = MakeGuid("107A772C-D5E1-11D4-9A46-0090273FC14D");
inline constexpr Guid kComponentName2ProtocolGuid = MakeGuid("6A7A5CFF-E8D9-4F70-BADA-75AB3025CE14");

// Hand-off blocks: a generic header, walked by length.
struct HobHeader {
  uint16_t type, length;
  uint32_t reserved;
};
static_assert(sizeof(HobHeader) == 8);
namespace hob_type {
inline constexpr uint16_t kHandoff = 0x0001, kCapsule = 0x000B, kEndOfList = 0xFFFF;
}
inline constexpr Guid kHobListGuid = MakeGuid("7739F24C-93D7-11D4-9A3A-0090273FC14D");

}  // namespace efi
