#include "update/net/dns/udp4_channel.h"

#include <cstring>

#include "platform/system.h"
#include "update/net/net_log.h"

namespace update::net {
namespace {
constexpr uint8_t kTimeToLive = 64;
constexpr uint32_t kSendWaitMs = 10000;
constexpr uint32_t kCancelWaitMs = 1000;
bool IsZero(const efi::Ipv4Address& a) { return !(a.addr[0] | a.addr[1] | a.addr[2] | a.addr[3]); }
}  // namespace

efi::Status Udp4Channel::Open(const UdpEndpoint& endpoint) {
  Close();
  if (!endpoint.device) return EFI_ABORTED;
  void* interface = nullptr;
  Log("Locate Udp4 Binding Protocol\n");
  efi::Status status = child_.Open(endpoint.image, endpoint.device, efi::kUdp4ServiceBindingProtocolGuid,
                                   efi::kUdp4ProtocolGuid, &interface);
  if (efi::IsError(status)) {
    Log("Open Udp4 Protocol Fail\n");
    return status;
  }
  udp_ = static_cast<efi::Udp4*>(interface);
  for (TokenEvent* e : {&transmit_done_, &receive_done_}) {
    status = e->Create();
    if (efi::IsError(status)) {
      Log("Initialize UDP4 Instance Data Fail\n");
      Close();
      return status;
    }
  }
  config_ = {.accept_broadcast = true,
             .allow_duplicate_port = true,
             .time_to_live = kTimeToLive,
             .use_default_address = false,
             .station_address = endpoint.station,
             .subnet_mask = endpoint.subnet_mask,
             .station_port = 0,
             .remote_address = endpoint.remote,
             .remote_port = endpoint.remote_port};
  const efi::Ipv4Address& m = endpoint.subnet_mask;
  Log("SubnetMask = %d.%d.%d.%d \n", m.addr[0], m.addr[1], m.addr[2], m.addr[3]);
  status = udp_->Configure(udp_, &config_);
  if (efi::IsError(status)) {
    Log("Configure UDP4 Instance Fail\n");
    Close();
    return status;
  }
  if (const CableIpConfig* routes = endpoint.routes) {
    for (uint32_t i = 0; routes->routes && i < routes->route_count; i++) {
      const Ip4RouteEntry& e = routes->routes[i];
      if (IsZero(e.gateway)) continue;
      status = udp_->Routes(udp_, false, &e.subnet, &e.mask, &e.gateway);
      if (efi::IsError(status)) {
        Log("Udp Add Route Fail, Status = %llx\n", (unsigned long long)status);
        Log("DNS add route table fail\n");
        Close();
        return status;
      }
    }
  }
  return EFI_SUCCESS;
}

void Udp4Channel::Close() {
  child_.Close();
  udp_ = nullptr;
  transmit_done_.Close();
  receive_done_.Close();
}

void Udp4Channel::CancelPending(efi::Udp4CompletionToken& token, TokenEvent& done) {
  if (efi::IsError(udp_->Cancel(udp_, &token))) return;
  efi::Ignore(WaitForSignal(done, kCancelWaitMs, [&] { Poll(); }));
}

efi::Status Udp4Channel::Send(std::span<const uint8_t> datagram) {
  if (!udp_) return EFI_NOT_STARTED;
  // The child is connected: no session data, the configured remote end applies.
  transmit_data_ = {.session_data = nullptr,
                    .gateway_address = nullptr,
                    .data_length = uint32_t(datagram.size()),
                    .fragment_count = 1,
                    .fragment_table = {{uint32_t(datagram.size()), const_cast<uint8_t*>(datagram.data())}}};
  transmit_token_ = {transmit_done_.event(), EFI_NOT_READY, {}};
  transmit_token_.packet.tx_data = &transmit_data_;
  transmit_done_.Clear();
  Log("Udp4Pack->TxData.DataLength = %zu\n", datagram.size());
  EFI_TRY(udp_->Transmit(udp_, &transmit_token_));
  if (efi::IsError(WaitForSignal(transmit_done_, kSendWaitMs, [&] { Poll(); }))) {
    CancelPending(transmit_token_, transmit_done_);
    return EFI_NO_RESPONSE;
  }
  return transmit_token_.status;
}

efi::Status Udp4Channel::Receive(std::span<uint8_t> buffer, size_t* received, uint32_t timeout_ms) {
  *received = 0;
  if (!udp_) return EFI_NOT_STARTED;
  Log("UDPReceive()\n");
  receive_token_ = {receive_done_.event(), EFI_NOT_READY, {}};
  receive_done_.Clear();
  EFI_TRY(udp_->Receive(udp_, &receive_token_));
  if (efi::IsError(WaitForSignal(receive_done_, timeout_ms, [&] { Poll(); }))) {
    // Left posted, the receive would complete into the next attempt's token.
    CancelPending(receive_token_, receive_done_);
    return EFI_NO_RESPONSE;
  }
  EFI_TRY(receive_token_.status);
  efi::Udp4ReceiveData* rx = receive_token_.packet.rx_data;
  if (!rx) return EFI_PROTOCOL_ERROR;
  // The driver's fragments are copied out, then handed back.
  size_t at = 0;
  for (uint32_t i = 0; i < rx->fragment_count && at < buffer.size(); i++) {
    const efi::Udp4FragmentData& f = (&rx->fragment_table[0])[i];
    size_t n = f.fragment_length < buffer.size() - at ? f.fragment_length : buffer.size() - at;
    memcpy(buffer.data() + at, f.fragment_buffer, n);
    at += n;
  }
  *received = at;
  if (rx->recycle_signal) efi::Ignore(platform::Boot().SignalEvent(rx->recycle_signal));
  return EFI_SUCCESS;
}

}  // namespace update::net
