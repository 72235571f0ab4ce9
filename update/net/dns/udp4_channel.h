// The DNS client's socket: one UDP4 child bound to the station address and connected to port 53 of the
// resolver.
#pragma once
#include "platform/uefi/udp4.h"
#include "update/net/dns/datagram_channel.h"
#include "update/net/network_addresses.h"
#include "update/net/network_wait.h"

namespace update::net {

struct UdpEndpoint {
  efi::Handle image = nullptr;
  efi::Handle device = nullptr;
  efi::Ipv4Address station{}, subnet_mask{}, remote{};
  uint16_t remote_port = 53;
  const CableIpConfig* routes = nullptr;  // none for PPPoE
};

class Udp4Channel final : public DatagramChannel {
 public:
  Udp4Channel() = default;
  ~Udp4Channel() { Close(); }

  // DNSConnect: opens and configures the child; an open channel is closed first.
  efi::Status Open(const UdpEndpoint& endpoint);
  void Close();
  efi::Status Send(std::span<const uint8_t> datagram) override;
  efi::Status Receive(std::span<uint8_t> buffer, size_t* received, uint32_t timeout_ms) override;

 private:
  void Poll() { efi::Ignore(udp_->Poll(udp_)); }
  void CancelPending(efi::Udp4CompletionToken& token, TokenEvent& done);

  NetworkChild child_;
  efi::Udp4* udp_ = nullptr;
  TokenEvent transmit_done_, receive_done_;
  efi::Udp4CompletionToken transmit_token_{}, receive_token_{};
  efi::Udp4TransmitData transmit_data_{};
  efi::Udp4ConfigData config_{};
};

}  // namespace update::net
