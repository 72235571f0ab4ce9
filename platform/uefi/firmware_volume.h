// EFI_FIRMWARE_VOLUME2_PROTOCOL, the Firmware Volume Block protocol and the DXE services table.
#pragma once
#include "platform/uefi/system_table.h"

namespace efi {

namespace section_type {
inline constexpr uint8_t kCompression = 0x01, kGuidDefined = 0x02, kPe32 = 0x10, kDxeDepex = 0x13,
                         kFreeformSubtypeGuid = 0x18, kRaw = 0x19;
}
namespace file_type {
inline constexpr uint8_t kRaw = 0x01, kFreeform = 0x02, kDriver = 0x07, kApplication = 0x09,
                         kFirmwareVolumeImage = 0x0B;
}

struct FirmwareVolume2 {
  Function<Status(const FirmwareVolume2*, uint64_t* attributes)> GetVolumeAttributes;
  Function<Status(const FirmwareVolume2*, uint64_t* attributes)> SetVolumeAttributes;
  Function<Status(const FirmwareVolume2*, const Guid* name, void** buffer, uint64_t* size, uint8_t* file_type,
                  uint32_t* attributes, uint32_t* authentication_status)>
      ReadFile;
  Function<Status(const FirmwareVolume2*, const Guid* name, uint8_t section_type, uint64_t instance,
                  void** buffer, uint64_t* size, uint32_t* authentication_status)>
      ReadSection;
  Function<Status(const FirmwareVolume2*, uint32_t count, void* data)> WriteFile;
  Function<Status(const FirmwareVolume2*, void* key, uint8_t* file_type, Guid* name, uint32_t* attributes,
                  uint64_t* size)>
      GetNextFile;
  uint32_t key_size;
  Handle parent_handle;
  Function<Status(const FirmwareVolume2*, const Guid* type, uint64_t* size, void* buffer)> GetInfo;
  Function<Status(const FirmwareVolume2*, const Guid* type, uint64_t size, const void* buffer)> SetInfo;
};

// EFI_FIRMWARE_VOLUME_BLOCK2_PROTOCOL: the blocks of a firmware volume as the flash maps them.
struct FirmwareVolumeBlock {
  Function<Status(const FirmwareVolumeBlock*, uint32_t* attributes)> GetAttributes;
  Function<Status(const FirmwareVolumeBlock*, uint32_t* attributes)> SetAttributes;
  Function<Status(const FirmwareVolumeBlock*, uint64_t* address)> GetPhysicalAddress;
  // The size of the blocks from `lba` on and how many of that size follow.
  Function<Status(const FirmwareVolumeBlock*, uint64_t lba, uint64_t* block_size, uint64_t* block_count)>
      GetBlockSize;
  Function<Status(const FirmwareVolumeBlock*, uint64_t lba, uint64_t offset, uint64_t* size, uint8_t* buffer)>
      Read;
  Function<Status(const FirmwareVolumeBlock*, uint64_t lba, uint64_t offset, uint64_t* size,
                  const uint8_t* buffer)>
      Write;
  Function<Status()> EraseBlocks;
  Handle parent_handle;
};
static_assert(sizeof(FirmwareVolumeBlock) == 8 * 8);

struct DxeServices {
  TableHeader header;
  void* memory_space_services[13];
  Function<Status()> Dispatch;
  Function<Status(Handle volume, const Guid* file)> Schedule;
  Function<Status(Handle volume, const Guid* file)> Trust;
  Function<Status(const void* volume, uint64_t size, Handle* volume_handle)> ProcessFirmwareVolume;
};

inline constexpr Guid kFirmwareVolume2ProtocolGuid = MakeGuid("220E73B6-6BDB-4413-8405-B974B108619A");
inline constexpr Guid kFirmwareVolumeBlockProtocolGuid = MakeGuid("8F644FA9-E850-4DB1-9CE2-0B44698E8DA4");
inline constexpr Guid kDxeServicesTableGuid = MakeGuid("05AD34BA-6F02-4214-952E-4DA0398E2BB9");

}  // namespace efi
