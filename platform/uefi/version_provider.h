// The board's firmware version provider: its fourth member hands out the firmware's version text, an
// ASCII line whose digits stand at fixed places ("1.02.0003.2019" and the like).
#pragma once
#include "platform/uefi/system_table.h"

namespace efi {

struct VersionProviderProtocol {
  void* reserved[3];
  Function<Status(uint64_t selector, char** text, uint64_t* size)> GetText;  // 3
};
static_assert(offsetof(VersionProviderProtocol, GetText) == 24);

inline constexpr Guid kVersionProviderGuid = MakeGuid("17843A87-5EC9-4AD4-BE5E-E9EEEA706525");
// The selector of the firmware's own version line.
inline constexpr uint64_t kFirmwareVersionText = 18;

}  // namespace efi
