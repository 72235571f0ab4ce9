#include "update/net/dhcp_start.h"

#include <cstring>

#include "platform/system.h"
#include "platform/uefi/dhcp4.h"
#include "update/net/net_log.h"
#include "update/net/network_wait.h"

namespace update::net {
namespace {

// Parameter Request List: subnet mask, router, domain name server.
constexpr uint8_t kParameterRequestList = 55;
constexpr uint8_t kOptionSubnetMask = 1, kOptionRouter = 3, kOptionDomainNameServer = 6;

void LogAddress(const efi::Ipv4Address& a) {
  Log("    %d.%d.%d.%d\n", a.addr[0], a.addr[1], a.addr[2], a.addr[3]);
}

efi::Status TakeResult(efi::Dhcp4* dhcp, CableIpConfig* result) {
  efi::Dhcp4ModeData mode{};
  EFI_TRY(dhcp->GetModeData(dhcp, &mode));
  if (mode.state != efi::Dhcp4State::Bound) {
    // Ended without a lease: not a success, so that the next controller is tried.
    Log("Cable_Init exchange ended unbound (state %u)\n", unsigned(mode.state));
    return EFI_NO_MAPPING;
  }
  void* route = nullptr;
  EFI_TRY(platform::Boot().AllocatePool(efi::MemoryType::BootServicesData, sizeof(Ip4RouteEntry), &route));
  auto* entry = static_cast<Ip4RouteEntry*>(route);
  *entry = {};
  entry->gateway = mode.router_address;
  result->client_address = mode.client_address;
  result->subnet_mask = mode.subnet_mask;
  result->route_count = 1;
  result->routes = entry;
  Log("Cable_Init start success:\n");
  LogAddress(mode.client_address), LogAddress(mode.subnet_mask), LogAddress(mode.router_address);
  return EFI_SUCCESS;
}

}  // namespace

efi::Status StartDhcp(efi::Handle image, efi::Handle controller, CableIpConfig* result) {
  if (!controller || !result) {
    Log("Cable_Init invalid parameters!\n");
    return EFI_INVALID_PARAMETER;
  }
  NetworkChild child;
  void* interface = nullptr;
  efi::Status status = child.Open(image, controller, efi::kDhcp4ServiceBindingProtocolGuid,
                                  efi::kDhcp4ProtocolGuid, &interface);
  if (efi::IsError(status) || !interface) {
    Log("Cable_Init open protocol fail -%llx!\n", (unsigned long long)status);
    return efi::IsError(status) ? status : EFI_LOAD_ERROR;
  }
  auto* dhcp = static_cast<efi::Dhcp4*>(interface);
  efi::Dhcp4ModeData mode{};
  EFI_TRY(dhcp->GetModeData(dhcp, &mode));
  if (mode.state == efi::Dhcp4State::Bound) {
    Log("Cable_Init DHCP already complete!\n");
    return TakeResult(dhcp, result);
  }
  struct {
    uint8_t op_code = kParameterRequestList, length = 3;
    uint8_t data[3] = {kOptionSubnetMask, kOptionRouter, kOptionDomainNameServer};
  } request;
  auto* option = reinterpret_cast<efi::Dhcp4PacketOption*>(&request);
  efi::Dhcp4ConfigData config = mode.config_data;
  config.option_count = 1;
  config.option_list = &option;
  status = dhcp->Configure(dhcp, &config);
  if (efi::IsError(status)) {
    Log("Cable_Init DHCP configurature fail -%llx!\n", (unsigned long long)status);
    return status;
  }
  TokenEvent done;
  status = done.Create();
  if (efi::IsError(status)) {
    Log("Cable_Init create event fail -%llx!\n", (unsigned long long)status);
    return status;
  }
  status = dhcp->Start(dhcp, done.event());
  if (efi::IsError(status)) {
    Log("Cable_Init start fail -%llx!\n", (unsigned long long)status);
    return status;
  }
  // The driver runs the exchange on its own timers; a firmware timer bounds the wait, not the wall clock.
  if (efi::IsError(WaitForSignal(done, kDhcpWaitMs, [] {}))) {
    Log("Cable_Init timeout fail!\n");
    efi::Ignore(dhcp->Stop(dhcp));
    return EFI_TIMEOUT;
  }
  return TakeResult(dhcp, result);
}

}  // namespace update::net
