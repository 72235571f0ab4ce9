#include "update/net/http/tcp4_stream.h"

#include "update/net/net_log.h"

namespace update::net {
namespace {

constexpr uint8_t kTimeToLive = 128;
constexpr uint32_t kBufferBytes = 0xFFFF;
constexpr uint32_t kSynBacklog = 5;
constexpr uint32_t kConnectTimeoutSeconds = 15;
constexpr uint32_t kDataRetries = 12;
constexpr uint32_t kFinTimeoutSeconds = 2;
constexpr uint32_t kTimeWaitSeconds = 1;
constexpr uint32_t kKeepAliveProbes = 6;
constexpr uint32_t kKeepAliveTimeSeconds = 7200;
constexpr uint32_t kKeepAliveIntervalSeconds = 30;
// Our own bound on each wait: the driver's connect time-out plus a margin; a send must finish in this too.
constexpr uint32_t kConnectWaitMs = (kConnectTimeoutSeconds + 5) * 1000;
constexpr uint32_t kSendWaitMs = 30000;
constexpr uint32_t kCloseWaitMs = 3000;
constexpr uint32_t kCancelWaitMs = 1000;

bool IsZero(const efi::Ipv4Address& a) { return !(a.addr[0] | a.addr[1] | a.addr[2] | a.addr[3]); }

}  // namespace

efi::Status Tcp4Stream::Configure() {
  options_ = {.receive_buffer_size = kBufferBytes,
              .send_buffer_size = kBufferBytes,
              .max_syn_backlog = kSynBacklog,
              .connection_timeout = kConnectTimeoutSeconds,
              .data_retries = kDataRetries,
              .fin_timeout = kFinTimeoutSeconds,
              .time_wait_timeout = kTimeWaitSeconds,
              .keep_alive_probes = kKeepAliveProbes,
              .keep_alive_time = kKeepAliveTimeSeconds,
              .keep_alive_interval = kKeepAliveIntervalSeconds,
              .enable_nagle = true};
  config_ = {.type_of_service = 0,
             .time_to_live = kTimeToLive,
             .access_point = {.use_default_address = false,
                              .station_address = endpoint_.station,
                              .subnet_mask = endpoint_.subnet_mask,
                              .station_port = 0,
                              .remote_address = endpoint_.remote,
                              .remote_port = endpoint_.remote_port,
                              .active_flag = true},
             .control_option = &options_};
  const efi::Ipv4Address& r = endpoint_.remote;
  Log("RemoteAddr = %d.%d.%d.%d \n", r.addr[0], r.addr[1], r.addr[2], r.addr[3]);
  Log("RemotePort = %d\n", endpoint_.remote_port);
  efi::Status status = tcp_->Configure(tcp_, &config_);
  if (efi::IsError(status)) {
    Log("TCP Configure Fail\n");
    return status;
  }
  if (const CableIpConfig* routes = endpoint_.routes) {
    Log("HTTP Route\n");
    for (uint32_t i = 0; routes->routes && i < routes->route_count; i++) {
      const Ip4RouteEntry& e = routes->routes[i];
      if (IsZero(e.gateway)) continue;
      status = tcp_->Routes(tcp_, false, &e.subnet, &e.mask, &e.gateway);
      if (efi::IsError(status)) {
        Log("TCP Add Route Fail, Status = %llx\n", (unsigned long long)status);
        Log("HTTP add route table fail\n");
        return status;
      }
    }
  }
  return EFI_SUCCESS;
}

efi::Status Tcp4Stream::Connect() {
  Close();
  if (!endpoint_.device) return EFI_ABORTED;
  void* interface = nullptr;
  Log("Locate Tcp4 Binding Protocol\n");
  efi::Status status = child_.Open(endpoint_.image, endpoint_.device, efi::kTcp4ServiceBindingProtocolGuid,
                                   efi::kTcp4ProtocolGuid, &interface);
  if (efi::IsError(status)) {
    Log("Open Tcp4 Protocol Fail\n");
    return status;
  }
  tcp_ = static_cast<efi::Tcp4*>(interface);
  for (TokenEvent* e : {&connect_done_, &transmit_done_, &receive_done_, &close_done_}) {
    status = e->Create();
    if (efi::IsError(status)) {
      Log("Initialize Instance Data Fail\n");
      Close();
      return status;
    }
  }
  status = Configure();
  if (efi::IsError(status)) {
    Log("Configure Instance Fail\n");
    Close();
    return status;
  }
  Log("TCP Connect\n");
  connect_token_ = {connect_done_.event(), EFI_NOT_READY};
  status = tcp_->Connect(tcp_, &connect_token_);
  if (!efi::IsError(status)) {
    // However the wait ends, nothing stays posted.
    status = WaitForSignal(connect_done_, kConnectWaitMs, [&] { Poll(); });
    if (efi::IsError(status)) CancelPending(connect_token_, connect_done_);
  }
  if (!efi::IsError(status)) status = connect_token_.status;
  if (efi::IsError(status)) {
    Log("Connect to Server Fail %llx\n", (unsigned long long)status);
    Close();
    return status;
  }
  connected_ = true;
  Log("HTTP Start\n");
  return EFI_SUCCESS;
}

efi::Status Tcp4Stream::Send(std::span<const uint8_t> bytes) {
  if (!connected_) return EFI_NOT_STARTED;
  transmit_data_ = {.push = true,
                    .urgent = false,
                    .data_length = uint32_t(bytes.size()),
                    .fragment_count = 1,
                    .fragment_table = {{uint32_t(bytes.size()), const_cast<uint8_t*>(bytes.data())}}};
  transmit_token_ = {{transmit_done_.event(), EFI_NOT_READY}, {}};
  transmit_token_.packet.tx_data = &transmit_data_;
  // A flag left from an earlier transmit must not answer for this one.
  transmit_done_.Clear();
  efi::Status status = tcp_->Transmit(tcp_, &transmit_token_);
  Log("HttpTransmit Status = %llx\n", (unsigned long long)status);
  if (efi::IsError(status)) return status;
  status = WaitForSignal(transmit_done_, kSendWaitMs, [&] { Poll(); });
  if (efi::IsError(status)) {
    CancelPending(transmit_token_.completion_token, transmit_done_);
    return status;
  }
  return transmit_token_.completion_token.status;
}

efi::Status Tcp4Stream::Receive(std::span<uint8_t> buffer, size_t* received, uint32_t idle_ms) {
  *received = 0;
  if (!connected_) return EFI_NOT_STARTED;
  // The driver shortens the lengths to what it delivered: set them anew for every receive.
  receive_data_ = {.urgent_flag = false,
                   .data_length = uint32_t(buffer.size()),
                   .fragment_count = 1,
                   .fragment_table = {{uint32_t(buffer.size()), buffer.data()}}};
  receive_token_ = {{receive_done_.event(), EFI_NOT_READY}, {}};
  receive_token_.packet.rx_data = &receive_data_;
  receive_done_.Clear();
  efi::Status status = tcp_->Receive(tcp_, &receive_token_);
  if (efi::IsError(status)) return status;
  status = WaitForSignal(receive_done_, idle_ms, [&] { Poll(); });
  if (efi::IsError(status)) {
    Log("HTTP: no data for %u ms\n", idle_ms);
    CancelPending(receive_token_.completion_token, receive_done_);
    return status;
  }
  status = receive_token_.completion_token.status;
  if (efi::IsError(status)) return status;
  *received = receive_data_.data_length <= buffer.size() ? receive_data_.data_length : buffer.size();
  return EFI_SUCCESS;
}

void Tcp4Stream::CancelPending(efi::Tcp4CompletionToken& token, TokenEvent& done) {
  if (efi::IsError(tcp_->Cancel(tcp_, &token))) return;
  efi::Ignore(WaitForSignal(done, kCancelWaitMs, [&] { Poll(); }));
}

void Tcp4Stream::Close() {
  if (tcp_ && connected_) {
    close_token_ = {{close_done_.event(), EFI_NOT_READY}, false};
    close_done_.Clear();
    if (!efi::IsError(tcp_->Close(tcp_, &close_token_)))
      efi::Ignore(WaitForSignal(close_done_, kCloseWaitMs, [&] { Poll(); }));
  }
  connected_ = false;
  // Destroying the child ends whatever is still posted before the events go.
  child_.Close();
  tcp_ = nullptr;
  for (TokenEvent* e : {&connect_done_, &transmit_done_, &receive_done_, &close_done_}) e->Close();
}

}  // namespace update::net
