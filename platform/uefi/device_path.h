// EFI_DEVICE_PATH_PROTOCOL nodes.
#pragma once
#include "platform/uefi/base.h"

namespace efi {

struct DevicePath {
  uint8_t type, subtype;
  uint8_t length[2];
  uint16_t Length() const { return uint16_t(length[0] | length[1] << 8); }
};
static_assert(sizeof(DevicePath) == 4);

namespace device_path {
inline constexpr uint8_t kHardware = 0x01, kAcpi = 0x02, kMessaging = 0x03, kMedia = 0x04, kBbs = 0x05,
                         kEnd = 0x7F;
inline constexpr uint8_t kEndEntire = 0xFF, kEndInstance = 0x01;
inline constexpr uint8_t kMediaHardDrive = 0x01, kMediaFilePath = 0x04, kMediaFirmwareFile = 0x06,
                         kMediaFirmwareVolume = 0x07;
}  // namespace device_path

// A media node naming a firmware file (4/6).
struct FirmwareFileDevicePath {
  DevicePath header;
  Guid file_name;
};
static_assert(sizeof(FirmwareFileDevicePath) == 20);

inline constexpr Guid kDevicePathProtocolGuid = MakeGuid("09576E91-6D3F-11D2-8E39-00A0C969723B");

}  // namespace efi
