// EFI_RNG_PROTOCOL: random bytes from the platform, where it has a source.
#pragma once
#include "platform/uefi/system_table.h"

namespace efi {

struct RngProtocol {
  Function<Status(RngProtocol*, uint64_t* list_size, Guid* algorithms)> GetInfo;
  // A null algorithm asks for the platform's default one.
  Function<Status(RngProtocol*, const Guid* algorithm, uint64_t size, uint8_t* value)> GetRng;
};
static_assert(sizeof(RngProtocol) == 16);

inline constexpr Guid kRngProtocolGuid = MakeGuid("3152BCA5-EADE-433D-862E-C01CDC291F44");

}  // namespace efi
