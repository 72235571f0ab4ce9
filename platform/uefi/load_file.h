// EFI_LOAD_FILE_PROTOCOL: a provider that hands out one file (a network boot image, for instance).
#pragma once
#include "platform/uefi/device_path.h"
#include "platform/uefi/system_table.h"

namespace efi {

struct LoadFileProtocol {
  // With a null buffer (or one too small) the provider answers EFI_BUFFER_TOO_SMALL and the size it needs.
  Function<Status(LoadFileProtocol*, const DevicePath* path, bool boot_policy, uint64_t* size, void* buffer)>
      LoadFile;
};
static_assert(sizeof(LoadFileProtocol) == 8);

inline constexpr Guid kLoadFileProtocolGuid = MakeGuid("56EC3091-954C-11D2-8E3F-00A0C969723B");

}  // namespace efi
