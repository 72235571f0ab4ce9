// EFI_SERVICE_BINDING_PROTOCOL, and the IPv4 and MAC address types that the network protocols share.
#pragma once
#include "platform/uefi/system_table.h"

namespace efi {

struct Ipv4Address {
  uint8_t addr[4];
};
static_assert(sizeof(Ipv4Address) == 4 && alignof(Ipv4Address) == 1);

struct MacAddress {
  uint8_t addr[32];
};
static_assert(sizeof(MacAddress) == 32);

struct ServiceBinding {
  Function<Status(ServiceBinding*, Handle* child)> CreateChild;
  Function<Status(ServiceBinding*, Handle child)> DestroyChild;
};
static_assert(sizeof(ServiceBinding) == 16);

// Mode data of the lower layers that the GetModeData members can also fill; callers here pass null.
struct Ip4ModeData;
struct ManagedNetworkConfigData;
struct SimpleNetworkMode;

}  // namespace efi
