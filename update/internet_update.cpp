#include "update/internet_update.h"

#include <cstring>

#include "frontend/board/running_firmware.h"
#include "platform/system.h"
#include "platform/uefi/dhcp4.h"
#include "update/bios_flash.h"
#include "update/flash_session.h"
#include "update/net/heap_object.h"
#include "update/net/net_log.h"
#include "update/net/pppoe/ppp_constants.h"
#include "update/net/update_settings.h"
#include "update/update_texts.h"

namespace update {
namespace {

using net::Addresses;

constexpr uint8_t kFtmFirstServer = 1;
constexpr char kIndexRoot[] = "/pub/Vorn/mb/idx";
constexpr char kFirstServerFolder[] = "/AM4/private/";
constexpr char kSecondServerFolder[] = "/Z2/";
constexpr char kIndexSuffix[] = ".idx";
constexpr efi::Ipv4Address kHostMask{{255, 255, 255, 255}};
// The first lookup and two more with the fallback resolver.
constexpr int kResolveRounds = 3;
constexpr uint64_t kProgressPeriod100ns = 1'000'000;  // 0.1 s
constexpr uint64_t kPercent = 100;
constexpr size_t kOctetsPerAddress = 4;
enum AddressSlot : size_t { kIpSlot = 0, kMaskSlot = 1, kGatewaySlot = 2, kDnsSlot = 3 };

struct Variable {
  uint32_t attributes = 0;
  bool read = false;
};
Variable ReadExact(const char16_t* name, const efi::Guid& guid, void* data, uint64_t size) {
  Variable v;
  uint64_t got = size;
  v.read =
      !efi::IsError(platform::Runtime().GetVariable(name, &guid, &v.attributes, &got, data)) && got == size;
  return v;
}

void Append(char* to, size_t capacity, const char* text) {
  size_t n = strnlen(to, capacity);
  while (text && *text && n + 1 < capacity) to[n++] = *text++;
  to[n] = 0;
}

efi::Ipv4Address OctetAddress(const InternetSettings& settings, AddressSlot slot) {
  efi::Ipv4Address a{};
  for (size_t i = 0; i < kOctetsPerAddress; i++)
    a.addr[i] = uint8_t(settings.octets[slot * kOctetsPerAddress + i]);
  return a;
}

// Narrows a login text to the 40 characters its field holds.
void NarrowLogin(const char16_t* from, char* to) {
  size_t i = 0;
  for (; i < net::pppoe::kLoginChars && from[i]; i++) to[i] = char(from[i]);
  to[i] = 0;
}

efi::Ipv4Address EfiAddress(const net::Ipv4Address& a) {
  efi::Ipv4Address out{};
  memcpy(out.addr, a.bytes, sizeof(out.addr));
  return out;
}

struct HandleList {
  uint64_t count = 0;
  efi::Handle* handles = nullptr;
  ~HandleList() {
    if (handles) efi::Ignore(platform::Boot().FreePool(handles));
  }
  efi::Handle At(size_t index) const { return index < count ? handles[index] : nullptr; }
  bool Holds(efi::Handle handle) const {
    for (uint64_t i = 0; handle && i < count; i++)
      if (handles[i] == handle) return true;
    return false;
  }
};

// The download's percent, sampled by a timer: the sink paints only when it changes.
struct ProgressWatch {
  net::VornDownload* download = nullptr;
  DownloadProgressSink* sink = nullptr;
  uint64_t shown = ~uint64_t(0);
};
void SampleProgress(efi::Event, void* context) {
  auto* watch = static_cast<ProgressWatch*>(context);
  uint64_t expected = 0, received = 0;
  if (efi::IsError(watch->download->Download_Progress(watch->download, &expected, &received)) || !expected)
    return;
  uint64_t percent = received >= expected ? kPercent : received * kPercent / expected;
  if (percent == watch->shown) return;
  watch->shown = percent;
  watch->sink->Percent(percent);
}

}  // namespace

NetworkResultTexts ResultTexts(NetworkResult kind) {
  switch (kind) {
    case NetworkResult::IndexNotFound:
    case NetworkResult::DownloadFailed:
      return {StringId::FileNotFound, StringId::ServerConnectionFailed};
    case NetworkResult::UpToDate:
      return {StringId::UpToDateTitle, StringId::BiosUpToDate};
    case NetworkResult::ConnectionFailed:
    case NetworkResult::ConnectionLost:
      break;
  }
  return {StringId::ConnectionFailed, StringId::CheckNetworkConnection};
}

void InternetSettings::WipePassword() {
  volatile char16_t* p = password;
  for (size_t i = 0; i < kLoginBufferChars; i++) p[i] = 0;
}

bool EnsureNetworkStack(FlashFrontEnd& front_end) {
  uint8_t stack[kNetworkStackVarSize] = {};
  uint8_t setup[kSetupVariableSize] = {};
  Variable stack_var = ReadExact(u"NetworkStackVar", kNetworkStackVarGuid, stack, sizeof(stack));
  Variable setup_var = ReadExact(u"Setup", kSetupVariableGuid, setup, sizeof(setup));
  if (stack_var.read && setup_var.read && stack[0] == 1 &&
      (setup[kSetupNetworkModeByte] == kSetupNetworkModeOn || setup[kSetupNetworkStackByte] != 1))
    return true;
  if (front_end.AskYesNo(UpdateText(StringId::StackTitle).c_str(),
                         UpdateText(StringId::StackPrompt).c_str()) != Answer::Yes)
    return false;
  // Writing back what could not be read would put made-up bytes into the platform's settings.
  if (!stack_var.read || !setup_var.read) {
    net::Log("EnsureNetworkStack: the network settings cannot be read\n");
    return false;
  }
  stack[0] = 1;
  setup[kSetupNetworkModeByte] = kSetupNetworkModeOn;
  uint8_t enter = 1;
  if (efi::IsError(platform::Runtime().SetVariable(u"NetworkStackVar", &kNetworkStackVarGuid,
                                                   stack_var.attributes, sizeof(stack), stack)) ||
      efi::IsError(platform::Runtime().SetVariable(u"Setup", &kSetupVariableGuid, setup_var.attributes,
                                                   sizeof(setup), setup)) ||
      efi::IsError(WriteEnterPimUpdate(enter))) {
    net::Log("EnsureNetworkStack: the network settings cannot be written\n");
    return false;
  }
  platform::Runtime().ResetSystem(efi::ResetType::Cold, EFI_SUCCESS, 0, nullptr);
  for (;;) efi::Ignore(platform::Boot().Stall(1000));
}

InternetUpdate& TheInternetUpdate() {
  static InternetUpdate update;
  return update;
}

void InternetUpdate::ChooseServer() {
  uint8_t flag = 0;
  bool first =
      !ReadExact(u"FTMActiveFlag", kFtmActiveFlagGuid, &flag, sizeof(flag)).read || flag == kFtmFirstServer;
  host_[0] = 0;
  Append(host_, sizeof(host_), first ? net::UpdateHost() : net::SecondUpdateHost());
  index_path_[0] = 0;
  Append(index_path_, sizeof(index_path_), kIndexRoot);
  Append(index_path_, sizeof(index_path_), first ? kFirstServerFolder : kSecondServerFolder);
  Append(index_path_, sizeof(index_path_), frontend::board::kRunningModel);
  Append(index_path_, sizeof(index_path_), kIndexSuffix);
}

efi::Status InternetUpdate::Connect(ConnectionType type, InternetSettings& settings, NetworkResult* result) {
  if (!host_[0]) ChooseServer();
  if (!installed_) {
    efi::Status status = net::InstallNetworkProtocols(platform::Sys().image, &net_);
    if (efi::IsError(status)) {
      *result = NetworkResult::ConnectionFailed;
      return status;
    }
    installed_ = true;
  }
  if (connected_) TearDown();
  // The devices are counted by the service that the connection needs; a second one is tried only when
  // exactly two are there.
  const efi::Guid& binding = type == ConnectionType::Dhcp    ? efi::kDhcp4ServiceBindingProtocolGuid
                             : type == ConnectionType::Pppoe ? efi::kManagedNetworkServiceBindingProtocolGuid
                                                             : efi::kTcp4ServiceBindingProtocolGuid;
  HandleList devices;
  if (efi::IsError(platform::Boot().LocateHandleBuffer(efi::LocateSearch::ByProtocol, &binding, nullptr,
                                                       &devices.count, &devices.handles)) ||
      !devices.count) {
    *result = NetworkResult::ConnectionFailed;
    return EFI_NOT_FOUND;
  }
  efi::Status status = ConnectOn(type, settings, 0, result);
  if (efi::IsError(status) && devices.count == 2 && *result == NetworkResult::ConnectionFailed)
    status = ConnectOn(type, settings, 1, result);
  if (type == ConnectionType::Pppoe) settings.WipePassword();
  if (status == EFI_SUCCESS) {
    connected_ = true;
    in_use_ = type;
  } else {
    // An earlier connection went before the attempt; what the failed attempt made (a resolver child, a web
    // record, a lease's routes) goes now, whichever page the result shows.
    in_use_ = type;
    TearDown();
  }
  return status;
}

efi::Status InternetUpdate::ConnectOn(ConnectionType type, InternetSettings& settings, size_t device,
                                      NetworkResult* result) {
  *result = NetworkResult::ConnectionFailed;
  net::NetworkAddresses& a = Addresses();
  efi::Handle nic = nullptr;
  if (type == ConnectionType::Dhcp) {
    HandleList cables;
    EFI_TRY(net_.cable->DeviceHandle(net_.cable, &cables.count, &cables.handles));
    nic = cables.At(device);
    ReleaseRoutes();
    EFI_TRY(net_.cable->Start(net_.cable, nic, &routes_));
    a.dns_server = EfiAddress(net::DefaultResolver());
    a.dns_station = a.http_station = routes_.client_address;
    a.subnet_mask = routes_.subnet_mask;
  } else if (type == ConnectionType::Pppoe) {
    HandleList links;
    EFI_TRY(net_.pppoe->DeviceHandle(net_.pppoe, &links.count, &links.handles));
    net::PppoeConfigData& config = pppoe_config_;
    config = {};
    NarrowLogin(settings.account, config.login_name);
    NarrowLogin(settings.password, config.login_password);
    nic = links.At(device);
    efi::Status status = net_.pppoe->PPPOEInit(net_.pppoe, nic, &pppoe_, &config);
    if (efi::IsError(status)) net::pppoe::Wipe(&config, sizeof(config));
    EFI_TRY(status);
    status = net_.pppoe->Discovery(net_.pppoe, pppoe_);
    if (!efi::IsError(status)) status = net_.pppoe->Session(net_.pppoe, pppoe_, &a.ppp_local, &a.primary_dns);
    if (efi::IsError(status)) {
      // A failed attempt keeps nothing posted that could write into the next one.
      efi::Ignore(net_.pppoe->PPPOE_Stop(net_.pppoe, pppoe_));
      pppoe_ = nullptr;
      net::pppoe::Wipe(&pppoe_config_, sizeof(pppoe_config_));
      if (device == 1) *result = NetworkResult::ConnectionLost;
      return status;
    }
    const uint8_t* own = a.ppp_local.addr;
    const uint8_t* resolver = a.primary_dns.addr;
    net::Log("PPPoE session: address %d.%d.%d.%d, resolver %d.%d.%d.%d\n", own[0], own[1], own[2], own[3],
             resolver[0], resolver[1], resolver[2], resolver[3]);
    a.dns_server = a.primary_dns;
    a.dns_station = a.http_station = a.ppp_local;
    a.subnet_mask = kHostMask;
  } else {
    HandleList cards;
    EFI_TRY(net_.http->DeviceHandle(net_.http, &cards.count, &cards.handles));
    nic = cards.At(device);
    a.http_station = a.dns_station = OctetAddress(settings, kIpSlot);
    a.subnet_mask = OctetAddress(settings, kMaskSlot);
    a.gateway = OctetAddress(settings, kGatewaySlot);
    a.dns_server = a.primary_dns = OctetAddress(settings, kDnsSlot);
    ReleaseRoutes();
    fixed_route_ = {efi::Ipv4Address{}, efi::Ipv4Address{}, a.gateway};
    routes_ = {a.http_station, a.subnet_mask, 1, &fixed_route_};
  }
  // The resolver and the web server are reached through the same card as the connection: the handle lists
  // of the services need not be in the same order.
  EFI_TRY(Resolve(type, nic, result));
  return OpenHttp(type, nic, result);
}

efi::Status InternetUpdate::Resolve(ConnectionType type, efi::Handle nic, NetworkResult* result) {
  HandleList devices;
  efi::Status status = net_.dns->DNSDeviceHandle(net_.dns, &devices.count, &devices.handles);
  if (efi::IsError(status) || !devices.Holds(nic)) {
    *result = NetworkResult::ConnectionLost;
    return efi::IsError(status) ? status : EFI_NOT_FOUND;
  }
  const net::CableIpConfig* routes = type == ConnectionType::Pppoe ? nullptr : &routes_;
  for (int round = 0; round < kResolveRounds; round++) {
    net::DeleteObject(dns_);
    dns_ = nullptr;
    status = net_.dns->DNSInit(net_.dns, &dns_, &Addresses().subnet_mask);
    if (!efi::IsError(status)) status = net_.dns->DNSConnect(net_.dns, nic, routes, dns_);
    if (!efi::IsError(status)) status = net_.dns->GetIPbyName(net_.dns, dns_, host_);
    if (!efi::IsError(status)) return status;
    if (status != EFI_NO_RESPONSE) break;
    Addresses().dns_server = EfiAddress(net::DefaultResolver());
  }
  // A fixed address tries the second device or shows the first kind; the others end the connection.
  *result = type == ConnectionType::FixedIp ? NetworkResult::ConnectionFailed : NetworkResult::ConnectionLost;
  return status;
}

efi::Status InternetUpdate::OpenHttp(ConnectionType type, efi::Handle nic, NetworkResult* result) {
  *result = NetworkResult::ConnectionLost;
  HandleList devices;
  EFI_TRY(net_.http->DeviceHandle(net_.http, &devices.count, &devices.handles));
  if (!devices.Holds(nic)) return EFI_NOT_FOUND;
  net::DestroyHttpData(http_);
  http_ = nullptr;
  EFI_TRY(net_.http->HTTPInit(net_.http, &http_, &Addresses().http_station, &Addresses().subnet_mask));
  const net::CableIpConfig* routes = type == ConnectionType::Pppoe ? nullptr : &routes_;
  EFI_TRY(net_.http->HTTPConnect(net_.http, nic, routes, http_));
  net_.http->record = http_;
  net_.download->record = http_;
  return EFI_SUCCESS;
}

void InternetUpdate::TearDown() {
  if (in_use_ == ConnectionType::Dhcp && net_.cable) efi::Ignore(net_.cable->Stop(net_.cable));
  if (pppoe_ && net_.pppoe) efi::Ignore(net_.pppoe->PPPOE_Stop(net_.pppoe, pppoe_));
  pppoe_ = nullptr;
  net::pppoe::Wipe(&pppoe_config_, sizeof(pppoe_config_));
  if (net_.http) net_.http->record = nullptr;
  if (net_.download) net_.download->record = nullptr;
  net::DestroyHttpData(http_);
  http_ = nullptr;
  net::DeleteObject(dns_);
  dns_ = nullptr;
  ReleaseRoutes();
  connected_ = false;
  in_use_ = ConnectionType::None;
}

// The DHCP lease's route list is pool that the cable interface handed out; a fixed address's is our own.
void InternetUpdate::ReleaseRoutes() {
  if (routes_.routes && routes_.routes != &fixed_route_)
    efi::Ignore(platform::Boot().FreePool(routes_.routes));
  routes_ = {};
}

bool InternetUpdate::FetchIndex(NetworkResult* result) {
  if (!http_ || efi::IsError(net_.http->GET_Idx(net_.http, http_, host_, index_path_)) || !http_->index) {
    TearDown();
    *result = NetworkResult::IndexNotFound;
    return false;
  }
  const net::IndexRecord& latest = http_->index->summary;
  if (latest.version <= kRunningVersion || !latest.name[0]) {
    *result = NetworkResult::UpToDate;
    return false;
  }
  // The path goes on the request line: backslashes become slashes, and only 8-bit characters are sent.
  download_path_[0] = 0;
  size_t n = 0;
  auto put = [&](char16_t c) {
    if (n + 1 < kPathChars) download_path_[n++] = c == u'\\' ? '/' : char(c);
  };
  for (size_t i = 0; latest.rom_path[i]; i++) put(latest.rom_path[i]);
  put(u'/');
  for (size_t i = 0; latest.name[i]; i++) put(latest.name[i]);
  download_path_[n] = 0;
  size_t i = 0;
  for (; latest.name[i] && i + 1 < kNameChars; i++) latest_name_[i] = latest.name[i];
  latest_name_[i] = 0;
  return true;
}

bool InternetUpdate::DownloadAndFlash(FlashFrontEnd& front_end, DownloadProgressSink& progress,
                                      NetworkResult* result) {
  if (!http_) {
    *result = NetworkResult::DownloadFailed;
    return false;
  }
  ProgressWatch watch{net_.download, &progress};
  efi::Event timer = nullptr;
  progress.Open();
  if (!efi::IsError(platform::Boot().CreateEvent(efi::event_type::kTimer | efi::event_type::kNotifySignal,
                                                 efi::kTplCallback, &efi::EfiEntry<&SampleProgress>::Call,
                                                 &watch, &timer)))
    efi::Ignore(platform::Boot().SetTimer(timer, efi::TimerDelay::Periodic, kProgressPeriod100ns));
  void* image = nullptr;
  uint64_t size = 0;
  efi::Status status =
      net_.download->Download_File(net_.download, host_, download_path_, true, true, &image, &size);
  if (timer) efi::Ignore(platform::Boot().CloseEvent(timer));
  progress.Close();
  if (efi::IsError(status) || !image || !size) {
    TearDown();
    *result = NetworkResult::DownloadFailed;
    return false;
  }
  // The copy on the USB drives is made only once the running firmware accepted the image.
  FlashAcceptedHook copy{
      [](void* record) { efi::Ignore(net::CopyFileToUsb(static_cast<net::HttpData*>(record))); }, http_};
  (void)CheckConfirmFlash({static_cast<const uint8_t*>(image), size_t(size)}, FlashRoad::Network, front_end,
                          &copy);
  return true;
}

}  // namespace update
