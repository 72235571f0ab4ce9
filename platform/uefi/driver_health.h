// EFI_DRIVER_HEALTH_PROTOCOL.
#pragma once
#include "platform/uefi/hii.h"

namespace efi {

enum class DriverHealthStatus : uint32_t {
  Healthy,
  RepairRequired,
  ConfigurationRequired,
  Failed,
  ReconnectRequired,
  RebootRequired,
};

struct DriverHealthHiiMessage {
  HiiHandle hii_handle;
  StringId string_id;
  uint64_t message_code;
};
static_assert(sizeof(DriverHealthHiiMessage) == 24);
static_assert(offsetof(DriverHealthHiiMessage, message_code) == 16);

using RepairNotify = Status(EFIAPI*)(uint64_t value, uint64_t limit);

struct DriverHealth {
  Function<Status(const DriverHealth*, Handle controller, Handle child, DriverHealthStatus* status,
                  DriverHealthHiiMessage** messages, HiiHandle* form)>
      GetHealthStatus;
  Function<Status(const DriverHealth*, Handle controller, Handle child, RepairNotify progress)> Repair;
};
static_assert(sizeof(DriverHealth) == 16);

inline constexpr Guid kDriverHealthProtocolGuid = MakeGuid("2A534210-9280-41D8-AE79-CADA01A2B127");

}  // namespace efi
