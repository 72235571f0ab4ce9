#include "update/net/pppoe/pppoe_service.h"

#include <cstdlib>
#include <cstring>

#include "platform/system.h"
#include "platform/uefi/board_setup.h"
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

// The GUID of the IPv4 protocol that the controller's IPv4 children carry.
constexpr efi::Guid kIp4ProtocolGuid = efi::MakeGuid("41D94CD2-35B6-455A-8258-D4E51334AADD");

void FreeBytes(uint8_t** bytes, uint32_t* length) {
  free(*bytes);
  *bytes = nullptr;
  *length = 0;
}

// A copy in a new buffer; nothing for an empty value (or when memory runs out: the record stays empty).
void CopyBytes(std::span<const uint8_t> value, uint8_t** bytes, uint32_t* length) {
  if (value.empty()) return;
  auto* copy = static_cast<uint8_t*>(malloc(value.size()));
  if (!copy) return Log("EFI OUT OF RESOURCES\n");
  memcpy(copy, value.data(), value.size());
  *bytes = copy;
  *length = uint32_t(value.size());
}

}  // namespace

PppoeService::~PppoeService() { efi::Ignore(Stop()); }

efi::Status PppoeService::Init(efi::Handle image, efi::Handle controller, PppoeConfigData* config) {
  Log("PPPOE Start\n");
  if (!controller) return EFI_ABORTED;
  if (!config) return EFI_INVALID_PARAMETER;
  Log("PPPOE Environment Init\n");
  image_ = image;
  config_ = config;
  void* interface = nullptr;
  efi::Status status = child_.Open(image, controller, efi::kManagedNetworkServiceBindingProtocolGuid,
                                   efi::kManagedNetworkProtocolGuid, &interface);
  if (efi::IsError(status)) {
    Log("Open Mnp Protocol Fail= %llx\n", (unsigned long long)status);
    return status;
  }
  mnp_ = static_cast<efi::ManagedNetwork*>(interface);
  // The session's IP is carried by this controller's IPv4 stack: its child is made here, though nothing of
  // the client sends through it.
  status = ip_child_.Open(image, controller, efi::kIp4ServiceBindingProtocolGuid, kIp4ProtocolGuid, &ip4_);
  if (efi::IsError(status)) {
    Log("Open Ip Protocol Fail= %llx\n", (unsigned long long)status);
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
  void* board = nullptr;
  status = platform::Boot().LocateProtocol(&efi::kBoardSetupInterfaceGuid, nullptr, &board);
  if (efi::IsError(status)) {
    Log("Locate Board Setup Interface Fail = %llx\n", (unsigned long long)status);
    return status;
  }
  Login login{};
  memcpy(login.name, config->login_name, strnlen(config->login_name, kLoginChars));
  memcpy(login.password, config->login_password, strnlen(config->login_password, kLoginChars));
  status = FillConfig(login);
  if (efi::IsError(status)) {
    Wipe(&login, sizeof login);
    return status;
  }
  Log("Init PPPOE Address\n");
  MacAddress own;
  memcpy(own.data(), mode_.current_address.addr, own.size());
  client_.emplace(*this, own, std::span<const uint8_t>(config->service_name, config->service_name_length),
                  login);
  Wipe(&login, sizeof login);
  if (efi::IsError(client_->environment_status())) {
    status = client_->environment_status();
    client_.reset();
    return status;
  }
  NoteProgress();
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

efi::Status PppoeService::FillConfig(const Login& login) {
  PppoeConfigData& c = *config_;
  FreeBytes(&c.service_name, &c.service_name_length);
  auto* name = static_cast<uint8_t*>(malloc(sizeof kServiceName));
  if (!name) {
    Log("EFI OUT OF RESOURCES\n");
    return EFI_OUT_OF_RESOURCES;
  }
  memcpy(name, kServiceName, sizeof kServiceName);
  c.service_name = name;
  c.service_name_length = sizeof kServiceName;
  c.mru = kPppoeMtu;
  c.accm_flag = 0;
  c.lcp_request_length = kLcpRequestBytes;
  c.mru_flag = 1;
  c.login_name_length = uint8_t(strnlen(login.name, kLoginChars));
  c.login_password_length = uint8_t(strnlen(login.password, kLoginChars));
  Log("ConfigPtr->Login_Name = %s\n", login.name);
  return EFI_SUCCESS;
}

void PppoeService::NoteProgress() {
  if (!config_ || !client_) return;
  config_->retry_count = client_->discovery_retries();
  config_->current_protocol = client_->current_protocol();
}

void PppoeService::OfferTaken(std::span<const uint8_t> ac_name, std::span<const uint8_t> cookie) {
  // Only the first offer taken is kept: a later one (after a terminate) learns them again.
  if (!config_) return;
  if (!config_->ac_name) CopyBytes(ac_name, &config_->ac_name, &config_->ac_name_length);
  if (!config_->ac_cookie) CopyBytes(cookie, &config_->ac_cookie, &config_->ac_cookie_length);
}

void PppoeService::Terminated() {
  if (!config_) return;
  FreeBytes(&config_->ac_name, &config_->ac_name_length);
  FreeBytes(&config_->service_name, &config_->service_name_length);
  FreeBytes(&config_->ac_cookie, &config_->ac_cookie_length);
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
  self->NoteProgress();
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
  self->NoteProgress();
}

efi::Status PppoeService::Discovery() {
  if (!client_) return EFI_NOT_STARTED;
  efi::Status armed;
  {
    RaisedTpl raised;
    client_->StartDiscovery();
    NoteProgress();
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
    NoteProgress();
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
  const SessionResult r = client_->result();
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
  ip_child_.Close();
  ip4_ = nullptr;
  mnp_ = nullptr;
  client_.reset();
  // The record is the caller's: what the service put into it goes with the service.
  if (config_) Terminated();
  config_ = nullptr;
  return status;
}

}  // namespace update::net::pppoe
