#include "update/net/network_interfaces.h"

#include <cstring>
#include "update/net/heap_object.h"

#include "platform/system.h"
#include "platform/uefi/dhcp4.h"
#include "update/net/dhcp_start.h"
#include "update/net/net_log.h"
#include "update/net/pppoe/ppp_constants.h"
#include "update/net/update_settings.h"

namespace update::net {
namespace {

// Text to IPv4 narrows to 8-bit characters, at most this many.
constexpr size_t kIpv4TextChars = 127;

Status LocateDevices(const efi::Guid& binding, uint64_t* count, Handle** buffer, const char* what) {
  Status status =
      platform::Boot().LocateHandleBuffer(efi::LocateSearch::ByProtocol, &binding, nullptr, count, buffer);
  if (efi::IsError(status)) Log("%s = %llx\n", what, (unsigned long long)status);
  return status;
}

// vorndns.
Status DnsDeviceHandle(VornDns*, uint64_t* count, Handle** buffer) {
  return LocateDevices(efi::kUdp4ServiceBindingProtocolGuid, count, buffer, "DNS : Locate Handle Buffer");
}
Status DnsInit(VornDns* self, DnsData** out, const efi::Ipv4Address* mask) {
  auto* data = NewObject<DnsData>();
  if (!data) {
    Log("Allocate memory fail\n");
    return EFI_OUT_OF_RESOURCES;
  }
  data->image = self->image, data->interface = self->interface;
  data->endpoint.image = self->image;
  data->endpoint.station = Addresses().dns_station;
  data->endpoint.subnet_mask = *mask;
  data->endpoint.remote = Addresses().dns_server;
  data->endpoint.remote_port = kDnsPort;
  *out = data;
  return EFI_SUCCESS;
}
Status DnsConnect(VornDns*, Handle device, const CableIpConfig* routes, DnsData* data) {
  if (!device) return EFI_ABORTED;
  data->routes = routes;
  data->endpoint.device = device;
  data->endpoint.routes = routes;
  // A retry gets a fresh child: nothing of the last attempt stays posted.
  return data->channel.Open(data->endpoint);
}
Status ResolveInto(DnsData* data, const char* host) {
  efi::Time now{};
  efi::Ignore(platform::Runtime().GetTime(&now, nullptr));
  data->transaction_id = MakeDnsTransactionId(now);
  Log("DNS_GetIPbyName TransactionID = %X\n", data->transaction_id);
  efi::Ipv4Address* server = &Addresses().resolved_server;
  update::net::Ipv4Address answer{};
  EFI_TRY(ResolveHost(data->channel, host, now, &answer));
  memcpy(server->addr, answer.bytes, sizeof answer.bytes);
  return EFI_SUCCESS;
}
Status GetIpByName(VornDns*, DnsData* data, const char* host) { return ResolveInto(data, host); }
Status GetIdxIpByName(VornDns*, DnsData* data) { return ResolveInto(data, IndexHost()); }

// vornhttp.
Status HttpDeviceHandle(VornHttp*, uint64_t* count, Handle** buffer) {
  return LocateDevices(efi::kTcp4ServiceBindingProtocolGuid, count, buffer, "Locate Handle Buffer");
}
Status TextToIpv4(VornHttp*, const char16_t* text, efi::Ipv4Address* out) {
  char narrow[kIpv4TextChars + 1];
  size_t n = 0;
  while (text && text[n] && n < kIpv4TextChars) narrow[n] = char(text[n]), n++;
  narrow[n] = 0;
  update::net::Ipv4Address a{};
  if (ParseIpv4(narrow, &a)) memcpy(out->addr, a.bytes, sizeof a.bytes);
  return EFI_SUCCESS;
}
Status HttpInitOp(VornHttp* self, HttpData** out, const efi::Ipv4Address* station,
                  const efi::Ipv4Address* mask) {
  return HttpInit(self->image, self->interface, *station, *mask, out);
}
Status HttpConnectOp(VornHttp*, Handle device, const CableIpConfig* routes, HttpData* data) {
  return HttpConnect(data, device, routes, Addresses().resolved_server);
}
Status GetIdxOp(VornHttp*, HttpData* data, const char* host, const char* path) {
  return GetIdx(data, host, path);
}
Status DisconnectOp(VornHttp*, HttpData* data) { return HttpDisconnect(data); }

// VornDownloadProtocol.
Status DownloadFileOp(VornDownload* self, const char* host, const char* path, bool unzip, bool copy,
                      void** image, uint64_t* size) {
  if (!self->record) return EFI_NOT_STARTED;
  EFI_TRY(DownloadFile(self->record, host, path, unzip));
  // The image goes to the USB drives only once it has been accepted: CopyFileToUsb, after the check.
  if (copy) Log("CopyFileToUSB waits for the image check\n");
  if (image) *image = unzip ? self->record->unzipped.image.data() : self->record->zip.data();
  if (size) *size = unzip ? self->record->unzipped.image.size() : self->record->zip.size();
  return EFI_SUCCESS;
}
Status DownloadProgressOp(VornDownload* self, uint64_t* expected, uint64_t* received) {
  *expected = self->record ? self->record->progress.expected.load() : 0;
  *received = self->record ? self->record->progress.received.load() : 0;
  return EFI_SUCCESS;
}

// vorncable.
Status CableDeviceHandle(VornCable*, uint64_t* count, Handle** buffer) {
  return LocateDevices(efi::kDhcp4ServiceBindingProtocolGuid, count, buffer,
                       "Locate Handle Buffer support Ip4 Config2");
}
Status CableStart(VornCable* self, Handle controller, CableIpConfig* result) {
  Log("Cable_Init\n");
  return StartDhcp(self->image, controller, result);
}
Status CableStop(VornCable*) { return EFI_SUCCESS; }

// vornpppoe.
Status PppoeDeviceHandle(VornPppoe*, uint64_t* count, Handle** buffer) {
  return LocateDevices(efi::kManagedNetworkServiceBindingProtocolGuid, count, buffer,
                       "Error: Locate Handle Buffer");
}
Status PppoeInit(VornPppoe* self, Handle controller, pppoe::PppoeService** out, PppoeConfigData* config) {
  if (!controller) return EFI_ABORTED;
  if (!out || !config) return EFI_INVALID_PARAMETER;
  auto* service = NewObject<pppoe::PppoeService>();
  if (!service) return EFI_OUT_OF_RESOURCES;
  Status status = service->Init(self->image, controller, config);
  if (efi::IsError(status)) {
    DeleteObject(service);
    return status;
  }
  *out = service;
  return EFI_SUCCESS;
}
Status PppoeDiscovery(VornPppoe*, pppoe::PppoeService* service) { return service->Discovery(); }
Status PppoeSession(VornPppoe*, pppoe::PppoeService* service, efi::Ipv4Address* own, efi::Ipv4Address* dns) {
  Status status = service->Session(own, dns);
  if (!efi::IsError(status)) Addresses().ppp_local = *own, Addresses().primary_dns = *dns;
  return status;
}
// Ends the attempt and releases its service: the pointer is not valid afterwards.
Status PppoeStop(VornPppoe*, pppoe::PppoeService* service) {
  if (!service) return EFI_INVALID_PARAMETER;
  Status status = service->Stop();
  DeleteObject(service);
  return status;
}

VornDns g_dns{nullptr,
              nullptr,
              efi::kPublished<&DnsDeviceHandle>,
              efi::kPublished<&DnsInit>,
              efi::kPublished<&DnsConnect>,
              efi::kPublished<&GetIpByName>,
              efi::kPublished<&GetIdxIpByName>};
VornHttp g_http{nullptr,
                nullptr,
                nullptr,
                efi::kPublished<&HttpDeviceHandle>,
                efi::kPublished<&TextToIpv4>,
                efi::kPublished<&HttpInitOp>,
                efi::kPublished<&HttpConnectOp>,
                efi::kPublished<&GetIdxOp>,
                nullptr,
                efi::kPublished<&DisconnectOp>};
VornDownload g_download{nullptr, efi::kPublished<&DownloadFileOp>, efi::kPublished<&DownloadProgressOp>};
VornCable g_cable{nullptr, efi::kPublished<&CableDeviceHandle>, efi::kPublished<&CableStart>,
                  efi::kPublished<&CableStop>};
VornPppoe g_pppoe{nullptr,
                  nullptr,
                  efi::kPublished<&PppoeDeviceHandle>,
                  efi::kPublished<&PppoeInit>,
                  efi::kPublished<&PppoeDiscovery>,
                  efi::kPublished<&PppoeSession>,
                  efi::kPublished<&PppoeStop>};
Handle g_interface_handle = nullptr;

}  // namespace

NetworkAddresses& Addresses() {
  static NetworkAddresses addresses;
  return addresses;
}

Status InstallNetworkProtocols(Handle image, NetworkInterfaces* out) {
  struct Entry {
    const efi::Guid* guid;
    void* record;
  } entries[] = {{&kVornDnsGuid, &g_dns},
                 {&kVornHttpGuid, &g_http},
                 {&kVornPppoeGuid, &g_pppoe},
                 {&kVornCableGuid, &g_cable},
                 {&kVornDownloadGuid, &g_download}};
  // Installed once per boot; a handle that no longer carries them is not ours any more.
  void* installed = nullptr;
  if (g_interface_handle &&
      efi::IsError(platform::Boot().HandleProtocol(g_interface_handle, &kVornDnsGuid, &installed)))
    g_interface_handle = nullptr;
  // A second call finds them installed already: that is no failure.
  for (const Entry& e : entries)
    efi::Ignore(platform::Boot().InstallProtocolInterface(&g_interface_handle, e.guid,
                                                          efi::InterfaceType::Native, e.record));
  g_pppoe.image = g_http.image = g_dns.image = g_cable.image = image;
  g_pppoe.interface = g_http.interface = g_dns.interface = g_interface_handle;
  void** targets[] = {reinterpret_cast<void**>(&out->cable), reinterpret_cast<void**>(&out->pppoe),
                      reinterpret_cast<void**>(&out->dns), reinterpret_cast<void**>(&out->http),
                      reinterpret_cast<void**>(&out->download)};
  const efi::Guid* order[] = {&kVornCableGuid, &kVornPppoeGuid, &kVornDnsGuid, &kVornHttpGuid,
                              &kVornDownloadGuid};
  Status status = EFI_SUCCESS;
  for (size_t i = 0; i < 5; i++) {
    status = platform::Boot().OpenProtocol(g_interface_handle, order[i], targets[i], image,
                                           g_interface_handle, efi::open_protocol::kByDriver);
    // Opened by driver before: the interface is the same.
    if (status == EFI_ALREADY_STARTED)
      status = platform::Boot().HandleProtocol(g_interface_handle, order[i], targets[i]);
  }
  return status;
}

}  // namespace update::net
