// The connection's addresses, shared by the update front end and the clients, and the route record that the
// DHCP start fills (the front end builds the same for a fixed address). Both are handed across interfaces.
#pragma once
#include <cstdint>

#include "platform/uefi/service_binding.h"

namespace update::net {

// EFI_IP4_ROUTE_TABLE.
struct Ip4RouteEntry {
  efi::Ipv4Address subnet, mask, gateway;
};
static_assert(sizeof(Ip4RouteEntry) == 12);

struct CableIpConfig {
  efi::Ipv4Address client_address;
  efi::Ipv4Address subnet_mask;
  uint32_t route_count;   // 1 once filled: the default route below
  Ip4RouteEntry* routes;  // passes to the caller
};
static_assert(offsetof(CableIpConfig, route_count) == 8 && offsetof(CableIpConfig, routes) == 16);
static_assert(sizeof(CableIpConfig) == 24);

struct NetworkAddresses {
  efi::Ipv4Address dns_server;
  efi::Ipv4Address dns_station;
  efi::Ipv4Address http_station;
  efi::Ipv4Address subnet_mask;
  efi::Ipv4Address primary_dns;
  efi::Ipv4Address ppp_local;
  efi::Ipv4Address resolved_server;
  efi::Ipv4Address gateway;
};
static_assert(sizeof(NetworkAddresses) == 32);

}  // namespace update::net
