// The HTTP client's connection: one TCP4 child of a device's network stack, active open to port 80.
#pragma once
#include "platform/uefi/tcp4.h"
#include "update/net/http/byte_stream.h"
#include "update/net/network_addresses.h"
#include "update/net/network_wait.h"

namespace update::net {

struct TcpEndpoint {
  efi::Handle image = nullptr;
  efi::Handle device = nullptr;
  efi::Ipv4Address station{}, subnet_mask{}, remote{};
  uint16_t remote_port = 80;
  const CableIpConfig* routes = nullptr;  // none for PPPoE
};

class Tcp4Stream final : public ByteStream {
 public:
  explicit Tcp4Stream(const TcpEndpoint& endpoint) : endpoint_(endpoint) {}
  ~Tcp4Stream() { Close(); }

  bool IsConnected() const override { return connected_; }
  efi::Status Connect() override;
  efi::Status Send(std::span<const uint8_t> bytes) override;
  efi::Status Receive(std::span<uint8_t> buffer, size_t* received, uint32_t idle_ms) override;
  void Close() override;

 private:
  efi::Status Configure();
  void Poll() { efi::Ignore(tcp_->Poll(tcp_)); }
  // Cancels a token that is still with the driver and waits for its completion, so that it never lands in a
  // later request's buffers.
  void CancelPending(efi::Tcp4CompletionToken& token, TokenEvent& done);

  TcpEndpoint endpoint_;
  NetworkChild child_;
  efi::Tcp4* tcp_ = nullptr;
  bool connected_ = false;
  TokenEvent connect_done_, transmit_done_, receive_done_, close_done_;
  efi::Tcp4CompletionToken connect_token_{};
  efi::Tcp4IoToken transmit_token_{}, receive_token_{};
  efi::Tcp4CloseToken close_token_{};
  efi::Tcp4TransmitData transmit_data_{};
  efi::Tcp4ReceiveData receive_data_{};
  efi::Tcp4Option options_{};
  efi::Tcp4ConfigData config_{};
};

}  // namespace update::net
