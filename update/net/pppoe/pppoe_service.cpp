#include "update/net/pppoe/pppoe_service.h"

#include <cstring>

#include "platform/system.h"
#include "update/net/dns/dns_message.h"
#include "update/net/net_log.h"
#include "update/net/pppoe/ppp_constants.h"

namespace update::net::pppoe {
namespace {

constexpr uint64_t kTimerPeriod100ns = 5000000;  // 0.5 s
constexpr uint16_t kIpProtocolLittleEndian = 0x0021;
// Discovery ends by its own resends; the session by its deadline. These only guard a machine that stops.
constexpr uint32_t kDiscoveryGuardMs = 10000;
constexpr uint32_t kDrainMs = 200;
constexpr uint32_t kSessionGuardMs = (kSessionDeadlineTicks / kTicksPerSecond + 10) * 1000;

// Work on the client from the caller's level runs at the level of its notifications, so that a timer or a
// receive never interrupts it halfway.
class RaisedTpl {
 public:
  RaisedTpl() : old_(platform::Boot().RaiseTPL(efi::kTplCallback)) {}
  ~RaisedTpl() { platform::Boot().RestoreTPL(old_); }

 private:
  efi::Tpl old_;
};

// The published record: created once per boot, installed on the image handle, found again by its GUID.
VornPppoeData* FindLinkData() {
  void* record = nullptr;
  if (efi::IsError(platform::Boot().LocateProtocol(&kVornPppoeDataGuid, nullptr, &record))) return nullptr;
  return static_cast<VornPppoeData*>(record);
}

}  // namespace

PppoeService::~PppoeService() { efi::Ignore(Stop()); }

efi::Status PppoeService::Init(efi::Handle image, efi::Handle controller, const Login& login) {
  Log("PPPOE Start\n");
  if (!controller) return EFI_ABORTED;
  image_ = image;
  void* interface = nullptr;
  efi::Status status = child_.Open(image, controller, efi::kManagedNetworkServiceBindingProtocolGuid,
                                   efi::kManagedNetworkProtocolGuid, &interface);
  if (efi::IsError(status)) {
    Log("Open Mnp Protocol Fail= %llx\n", (unsigned long long)status);
    return status;
  }
  mnp_ = static_cast<efi::ManagedNetwork*>(interface);
  // The session's IP is carried by another module over this controller's IPv4 stack: require one.
  void* ip4 = nullptr;
  status = platform::Boot().HandleProtocol(controller, &efi::kIp4ServiceBindingProtocolGuid, &ip4);
  if (efi::IsError(status)) {
    Log("Locate Ip Service Binding Protocol Fail= %llx\n", (unsigned long long)status);
    return status;
  }
  status = ConfigureMnp(kEtherTypeDiscovery);
  if (efi::IsError(status)) {
    Log("Include Mnp Configuration Table Fail = %llx\n", (unsigned long long)status);
    return status;
  }
  status = mnp_->GetModeData(mnp_, nullptr, &mode_);
  if (efi::IsError(status)) {
    Log("Get Underlayer Mode(SnpMode) Fail = %llx\n", (unsigned long long)status);
    return status;
  }
  MacAddress own;
  memcpy(own.data(), mode_.current_address.addr, own.size());
  client_.emplace(*this, own, kServiceName, login);
  for (TransmitSlot& slot : slots_) {
    status =
        platform::Boot().CreateEvent(efi::event_type::kNotifySignal, efi::kTplCallback,
                                     &efi::EfiEntry<&PppoeService::OnTransmitted>::Call, &slot, &slot.event);
    if (efi::IsError(status)) return status;
  }
  status = platform::Boot().CreateEvent(efi::event_type::kTimer | efi::event_type::kNotifySignal,
                                        efi::kTplCallback, &efi::EfiEntry<&PppoeService::OnTimer>::Call, this,
                                        &timer_);
  if (!efi::IsError(status))
    status = platform::Boot().SetTimer(timer_, efi::TimerDelay::Periodic, kTimerPeriod100ns);
  if (efi::IsError(status)) {
    Log("Init create Callback event = %llx\n", (unsigned long long)status);
    return status;
  }
  Log("PPPOE Environment Success\n");
  return EFI_SUCCESS;
}

efi::Status PppoeService::ConfigureMnp(uint16_t ether_type) {
  efi::ManagedNetworkConfigData config{.protocol_type_filter = ether_type,
                                       .enable_unicast_receive = true,
                                       .enable_broadcast_receive = true,
                                       .flush_queues_on_reset = true};
  return mnp_->Configure(mnp_, &config);
}

void PppoeService::EnterSessionStage() {
  efi::Status status = ConfigureMnp(kEtherTypeSession);
  // The receive stays posted across the reconfiguration; the PADS handler runs inside it and it is posted
  // again when the handler returns.
  if (efi::IsError(status)) Log("Mnp Configuration Data Fail = %llx\n", (unsigned long long)status);
}

uint32_t PppoeService::TimeValue() {
  efi::Time now{};
  efi::Ignore(platform::Runtime().GetTime(&now, nullptr));
  uint32_t v =
      uint32_t(uint8_t(~now.hour)) << 24 | uint32_t(now.day) << 16 | uint32_t(now.minute) << 8 | now.second;
  return v ^ (uint32_t(now.year) << 7) ^ now.nanosecond;
}

efi::Status PppoeService::ArmReceive() {
  if (receiving_) return EFI_SUCCESS;
  if (!receive_event_)
    EFI_TRY(platform::Boot().CreateEvent(efi::event_type::kNotifySignal, efi::kTplCallback,
                                         &efi::EfiEntry<&PppoeService::OnReceive>::Call, this,
                                         &receive_event_));
  receive_token_ = {receive_event_, EFI_NOT_READY, {}};
  efi::Status status = mnp_->Receive(mnp_, &receive_token_);
  receiving_ = !efi::IsError(status);
  return status;
}

void PppoeService::OnReceive(efi::Event, void* context) {
  auto* self = static_cast<PppoeService*>(context);
  self->receiving_ = false;
  efi::ManagedNetworkReceiveData* rx = self->receive_token_.packet.rx_data;
  if (efi::IsError(self->receive_token_.status) || !rx) {
    Log("Mnp error, Status=%llx.\n", (unsigned long long)self->receive_token_.status);
    return;
  }
  // The frame as it came, media header included, never past what the driver delivered.
  size_t length = size_t(rx->header_length) + rx->data_length;
  if (rx->media_header && length <= kMaxFrameBytes && self->client_)
    self->client_->OnFrame({static_cast<const uint8_t*>(rx->media_header), length});
  if (rx->recycle_event) efi::Ignore(platform::Boot().SignalEvent(rx->recycle_event));
  efi::Ignore(self->ArmReceive());
}

void PppoeService::SendFrame(std::span<const uint8_t> frame) {
  for (TransmitSlot& slot : slots_) {
    if (slot.busy.exchange(true)) continue;
    memcpy(slot.frame, frame.data(), frame.size());
    uint16_t header = uint16_t(mode_.media_header_size);
    slot.data = {.destination_address = nullptr,
                 .source_address = nullptr,
                 .protocol_type = 0,
                 .data_length = uint32_t(frame.size() - header),
                 .header_length = header,
                 .fragment_count = 1,
                 .fragment_table = {{uint32_t(frame.size()), slot.frame}}};
    slot.token = {slot.event, EFI_NOT_READY, {}};
    slot.token.packet.tx_data = &slot.data;
    if (efi::IsError(mnp_->Transmit(mnp_, &slot.token))) {
      Log("Mnp Transmit Fail\n");
      slot.busy = false;
    }
    return;
  }
  Log("PPPOE_Send_Frame: no free transmit slot\n");
}

void PppoeService::OnTransmitted(efi::Event, void* context) {
  static_cast<TransmitSlot*>(context)->busy = false;
}

void PppoeService::OnTimer(efi::Event, void* context) {
  auto* self = static_cast<PppoeService*>(context);
  if (self->client_) self->client_->OnTick();
}

efi::Status PppoeService::Discovery() {
  if (!client_) return EFI_NOT_STARTED;
  efi::Status armed;
  {
    RaisedTpl raised;
    client_->StartDiscovery();
    armed = ArmReceive();
  }
  Deadline guard;
  EFI_TRY(guard.Start(kDiscoveryGuardMs));
  while (client_->pppoe_state() != PppoeState::kSession && client_->failure() == PppFailure::kNone &&
         !guard.Passed()) {
    efi::Ignore(mnp_->Poll(mnp_));
    StallForPoll();
  }
  if (client_->pppoe_state() != PppoeState::kSession) {
    Log("Discovery fail\n");
    return EFI_UNSUPPORTED;
  }
  return armed;
}

efi::Status PppoeService::Session(efi::Ipv4Address* own, efi::Ipv4Address* dns) {
  if (!client_) return EFI_NOT_STARTED;
  {
    RaisedTpl raised;
    if (!client_->StartSession()) return EFI_NOT_READY;
  }
  Deadline guard;
  EFI_TRY(guard.Start(kSessionGuardMs));
  while (!client_->session_up() && client_->failure() == PppFailure::kNone && !guard.Passed()) {
    efi::Ignore(mnp_->Poll(mnp_));
    StallForPoll();
  }
  switch (client_->failure()) {
    case PppFailure::kNone:
      break;
    case PppFailure::kPap:
    case PppFailure::kChap:
      Log(client_->failure() == PppFailure::kPap ? "PAP_FAIL\n" : "CHAP_FAIL\n");
      return EFI_INVALID_PARAMETER;
    default:
      Log(client_->failure() == PppFailure::kIpcp ? "IPCP_FAIL\n" : "LCP_FAIL\n");
      return EFI_UNSUPPORTED;
  }
  if (!client_->session_up()) return EFI_TIMEOUT;
  *own = client_->result().own;
  *dns = client_->result().primary_dns;
  efi::Status status = PublishLinkData();
  if (efi::IsError(status)) Log("Init_MnpConfig = %llx\n", (unsigned long long)status);
  return status;
}

efi::Status PppoeService::PublishLinkData() {
  VornPppoeData* link = FindLinkData();
  if (!link) {
    void* record = nullptr;
    EFI_TRY(platform::Boot().AllocatePool(efi::MemoryType::BootServicesData, sizeof(VornPppoeData), &record));
    memset(record, 0, sizeof(VornPppoeData));
    efi::Handle handle = image_;
    efi::Status status = platform::Boot().InstallProtocolInterface(&handle, &kVornPppoeDataGuid,
                                                                   efi::InterfaceType::Native, record);
    Log("VornPppoeData InstallProtocolInterface Status=%llx\n", (unsigned long long)status);
    if (efi::IsError(status)) {
      efi::Ignore(platform::Boot().FreePool(record));
      return status;
    }
    link = static_cast<VornPppoeData*>(record);
  }
  const SessionResult& r = client_->result();
  VornPppoeData& d = *link;
  memcpy(d.client_address, r.own_mac.data(), 6);
  memcpy(d.server_address, r.concentrator_mac.data(), 6);
  d.ether_type = kEtherTypeSession;
  d.version_type = kVersionType;
  d.code = 0;
  d.session_id[0] = uint8_t(r.session_id >> 8), d.session_id[1] = uint8_t(r.session_id);
  d.ppp_protocol = kIpProtocolLittleEndian;
  d.valid = 1;
  return EFI_SUCCESS;
}

void PppoeService::StopReceive() {
  if (receiving_) {
    efi::Ignore(mnp_->Cancel(mnp_, &receive_token_));
    receiving_ = false;
  }
  if (receive_event_) efi::Ignore(platform::Boot().CloseEvent(receive_event_));
  receive_event_ = nullptr;
}

efi::Status PppoeService::Stop() {
  if (!mnp_) return EFI_NOT_STARTED;
  Log("PPPOE_Stop start\n");
  if (VornPppoeData* link = FindLinkData()) link->valid = 0;
  efi::Status status = ConfigureMnp(kEtherTypeDiscovery);
  if (efi::IsError(status)) Log("Change Discovery Mode = %llx\n", (unsigned long long)status);
  // Nothing of this attempt may run into the next one: the timer, the receive and the transmits end here.
  if (timer_) {
    efi::Ignore(platform::Boot().SetTimer(timer_, efi::TimerDelay::Cancel, 0));
    efi::Ignore(platform::Boot().CloseEvent(timer_));
    timer_ = nullptr;
  }
  {
    RaisedTpl raised;
    if (client_) client_->Stop();
  }
  StopReceive();
  // Let the PADT leave before what is still queued is cancelled.
  Deadline drain;
  if (!efi::IsError(drain.Start(kDrainMs))) {
    auto busy = [&] {
      for (const TransmitSlot& slot : slots_)
        if (slot.busy) return true;
      return false;
    };
    while (busy() && !drain.Passed()) {
      efi::Ignore(mnp_->Poll(mnp_));
      StallForPoll();
    }
  }
  for (TransmitSlot& slot : slots_) {
    if (slot.busy) efi::Ignore(mnp_->Cancel(mnp_, &slot.token));
    if (slot.event) efi::Ignore(platform::Boot().CloseEvent(slot.event));
    slot.event = nullptr;
  }
  child_.Close();
  mnp_ = nullptr;
  client_.reset();
  return status;
}

}  // namespace update::net::pppoe
