// EFI_DHCP4_PROTOCOL and its service binding: only what starting an exchange and reading its result needs;
// the packet-level members are declared as untyped slots.
#pragma once
#include "platform/uefi/service_binding.h"

namespace efi {

enum class Dhcp4State : uint32_t {
  Stopped,
  Init,
  Selecting,
  Requesting,
  Bound,
  Renewing,
  Rebinding,
  InitReboot,
  Rebooting
};

struct Dhcp4PacketOption {
  uint8_t op_code, length;
  uint8_t data[1];
};

struct Dhcp4Packet;

struct Dhcp4ConfigData {
  uint32_t discover_try_count;
  uint32_t* discover_timeout;
  uint32_t request_try_count;
  uint32_t* request_timeout;
  Ipv4Address client_address;
  void* dhcp4_callback;
  void* callback_context;
  uint32_t option_count;
  Dhcp4PacketOption** option_list;
};
static_assert(offsetof(Dhcp4ConfigData, client_address) == 32 &&
              offsetof(Dhcp4ConfigData, option_list) == 64);
static_assert(sizeof(Dhcp4ConfigData) == 72);

struct Dhcp4ModeData {
  Dhcp4State state;
  Dhcp4ConfigData config_data;
  Ipv4Address client_address;
  MacAddress client_mac_address;
  Ipv4Address server_address, router_address, subnet_mask;
  uint32_t lease_time;
  Dhcp4Packet* reply_packet;
};
static_assert(offsetof(Dhcp4ModeData, client_address) == 80 &&
              offsetof(Dhcp4ModeData, router_address) == 120);
static_assert(offsetof(Dhcp4ModeData, reply_packet) == 136 && sizeof(Dhcp4ModeData) == 144);

struct Dhcp4 {
  Function<Status(Dhcp4*, Dhcp4ModeData*)> GetModeData;
  Function<Status(Dhcp4*, const Dhcp4ConfigData*)> Configure;
  Function<Status(Dhcp4*, Event completion)> Start;
  Function<Status(Dhcp4*, bool rebind, Event completion)> RenewRebind;
  Function<Status(Dhcp4*)> Release;
  Function<Status(Dhcp4*)> Stop;
  void* Build;
  void* TransmitReceive;
  void* Parse;
};
static_assert(sizeof(Dhcp4) == 9 * 8);

inline constexpr Guid kDhcp4ServiceBindingProtocolGuid = MakeGuid("9D9A39D8-BD42-4A73-A4D5-8EE94BE11380");
inline constexpr Guid kDhcp4ProtocolGuid = MakeGuid("8A219718-4EF5-4761-91C8-C0F04BDA9E56");

}  // namespace efi
