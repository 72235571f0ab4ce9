// The update utility's network interfaces as installed protocols: "vorncable" (DHCP start), "vornpppoe",
// "vorndns", "vornhttp" and the download interface. Each record is a table of 8-byte fields, and its layout
// is the interface's layout. The update front end reaches the clients only through these.
#pragma once
#include "update/net/dns/dns_client.h"
#include "update/net/dns/udp4_channel.h"
#include "update/net/http/http_download.h"
#include "update/net/network_addresses.h"
#include "update/net/pppoe/pppoe_config.h"
#include "update/net/pppoe/pppoe_service.h"

namespace update::net {

struct DnsData {
  const CableIpConfig* routes = nullptr;
  Udp4Channel channel;
  UdpEndpoint endpoint;
  efi::Handle image = nullptr, interface = nullptr;
  uint16_t transaction_id = 0;
};

using efi::Function;
using efi::Handle;
using efi::Status;

struct VornDns {
  Handle image, interface;
  Function<Status(VornDns*, uint64_t* count, Handle** buffer)> DNSDeviceHandle;
  Function<Status(VornDns*, DnsData** out, const efi::Ipv4Address* mask)> DNSInit;
  Function<Status(VornDns*, Handle device, const CableIpConfig* routes, DnsData*)> DNSConnect;
  Function<Status(VornDns*, DnsData*, const char* host)> GetIPbyName;
  Function<Status(VornDns*, DnsData*)> GetIdxIPbyName;
};
static_assert(sizeof(VornDns) == 7 * 8);

struct VornHttp {
  Handle image, interface;
  HttpData* record;
  Function<Status(VornHttp*, uint64_t* count, Handle** buffer)> DeviceHandle;
  Function<Status(VornHttp*, const char16_t* text, efi::Ipv4Address* out)> TextToIpv4;
  Function<Status(VornHttp*, HttpData** out, const efi::Ipv4Address* station, const efi::Ipv4Address* mask)>
      HTTPInit;
  Function<Status(VornHttp*, Handle device, const CableIpConfig* routes, HttpData*)> HTTPConnect;
  Function<Status(VornHttp*, HttpData*, const char* host, const char* path)> GET_Idx;
  void* unused;
  Function<Status(VornHttp*, HttpData*)> Disconnect;
};
static_assert(sizeof(VornHttp) == 10 * 8);

struct VornDownload {
  HttpData* record;
  Function<Status(VornDownload*, const char* host, const char* path, bool unzip, bool copy, void** image,
                  uint64_t* size)>
      Download_File;
  Function<Status(VornDownload*, uint64_t* expected, uint64_t* received)> Download_Progress;
};
static_assert(sizeof(VornDownload) == 3 * 8);

struct VornCable {
  Handle image;
  Function<Status(VornCable*, uint64_t* count, Handle** buffer)> DeviceHandle;
  Function<Status(VornCable*, Handle controller, CableIpConfig* result)> Start;
  Function<Status(VornCable*)> Stop;
};
static_assert(sizeof(VornCable) == 4 * 8);

struct VornPppoe {
  Handle image, interface;
  Function<Status(VornPppoe*, uint64_t* count, Handle** buffer)> DeviceHandle;
  Function<Status(VornPppoe*, Handle controller, pppoe::PppoeService** out, PppoeConfigData*)> PPPOEInit;
  Function<Status(VornPppoe*, pppoe::PppoeService*)> Discovery;
  Function<Status(VornPppoe*, pppoe::PppoeService*, efi::Ipv4Address* own, efi::Ipv4Address* dns)> Session;
  // Also releases the service: a new attempt starts with PPPOEInit.
  Function<Status(VornPppoe*, pppoe::PppoeService*)> PPPOE_Stop;
};
static_assert(sizeof(VornPppoe) == 7 * 8);

inline constexpr efi::Guid kVornDnsGuid = efi::MakeGuid("523E5D4F-0EEA-44E3-9513-D15B92D20F96");
inline constexpr efi::Guid kVornHttpGuid = efi::MakeGuid("91B026B9-6411-4E82-8426-3AB17C27FC56");
inline constexpr efi::Guid kVornDownloadGuid = efi::MakeGuid("F43B7AC1-F230-4037-B208-095D64858CB6");
inline constexpr efi::Guid kVornCableGuid = efi::MakeGuid("AD5308BB-8507-4A42-A917-45370EDBCFFB");
inline constexpr efi::Guid kVornPppoeGuid = efi::MakeGuid("22F737C9-F55B-4DAF-AC4E-D75EB60FE65A");

// The connection's addresses: one instance, shared by the front end and the clients.
NetworkAddresses& Addresses();

struct NetworkInterfaces {
  VornCable* cable;
  VornPppoe* pppoe;
  VornDns* dns;
  VornHttp* http;
  VornDownload* download;
};

// InstallNetworkProtocols: installs the five interfaces on one handle (the same handle on later calls) and
// opens them for the front end. Returns the status of the last open.
Status InstallNetworkProtocols(Handle image, NetworkInterfaces* out);

}  // namespace update::net
