// The platform storage driver's hard-disk security protocol (ATA security feature set), one instance per
// drive, and the protocol whose arrival says that the drives are there to be asked. The operations are used
// by position; the fields behind them are this system's reading of the instance.
#pragma once
#include "platform/uefi/system_table.h"

namespace efi {

namespace hdd_status {
inline constexpr uint16_t kSupported = 0x01, kEnabled = 0x02, kLocked = 0x04, kFrozen = 0x08, kExpired = 0x10;
}
namespace hdd_flags {
inline constexpr uint32_t kMasterPasswordSet = 1u << 16, kHighSecurity = 1u << 17;
}
inline constexpr uint16_t kHddUserPassword = 0, kHddMasterPassword = 1;
inline constexpr size_t kHddPasswordBytes = 32, kHddIdentifyBytes = 512;

struct HddSecurityProtocol {
  Function<Status(HddSecurityProtocol*, uint16_t* status)> GetStatus;                                     // 0
  Function<Status(HddSecurityProtocol*, uint16_t which, const uint8_t* password, uint64_t)> SetPassword;  // 1
  Function<Status(HddSecurityProtocol*, uint16_t which, const uint8_t* password)> Unlock;                 // 2
  Function<Status(HddSecurityProtocol*, uint16_t which, const uint8_t* password)> ClearPassword;          // 3
  Function<Status(HddSecurityProtocol*)> CloseForBoot;                                                    // 4
  Function<Status()> Reserved5;                                                                           // 5
  Function<Status(HddSecurityProtocol*, uint32_t* flags)> GetPasswordFlags;                               // 6
  uint32_t bus_kind;  // 0, 1 (the drive-location protocol gives the port) or 2
  uint32_t reserved;
  void* count_address;    // where this system keeps the number of drive records
  void* records_address;  // where it keeps the address of the record array
  uint8_t identify[kHddIdentifyBytes];
};
static_assert(offsetof(HddSecurityProtocol, GetPasswordFlags) == 48);
static_assert(offsetof(HddSecurityProtocol, bus_kind) == 56);
static_assert(offsetof(HddSecurityProtocol, identify) == 80);

inline constexpr Guid kHddSecurityProtocolGuid = MakeGuid("F4F63529-281E-4040-A313-C1D6766384BE");
inline constexpr Guid kHddSecurityTriggerGuid = MakeGuid("AD77AE29-4C20-4FDD-8504-8176619B676A");

}  // namespace efi
