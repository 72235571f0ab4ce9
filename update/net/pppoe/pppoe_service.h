// The PPPoE client on a controller's Managed Network: the MNP child and its receive, a pool of transmits,
// the 0.5 s timer, and the waits of discovery and session. The protocol itself is PppoeClient.
#pragma once
#include <atomic>
#include <optional>

#include "platform/uefi/managed_network.h"
#include "update/net/network_wait.h"
#include "update/net/pppoe/pppoe_client.h"
#include "update/net/pppoe/pppoe_config.h"
#include "update/net/pppoe/vorn_pppoe_data.h"

namespace update::net::pppoe {

// The access concentrator's service; servers are set up to offer it.
inline constexpr uint8_t kServiceName[] = {'B', 'I', 'O', 'S'};
// Transmits that may be in flight at once; a frame finding none free is dropped like a lost one.
inline constexpr size_t kTransmitSlots = 8;

class PppoeService final : public PppoeHost {
 public:
  PppoeService() = default;
  ~PppoeService();
  PppoeService(const PppoeService&) = delete;
  PppoeService& operator=(const PppoeService&) = delete;

  // PPPOEInit: the children, the board setup interface, and `config` filled; the service keeps `config`
  // (the caller's) for its life and writes what it learns into it.
  efi::Status Init(efi::Handle image, efi::Handle controller, PppoeConfigData* config);
  // Discovery: EFI_SUCCESS once the session is entered, EFI_UNSUPPORTED when discovery failed.
  efi::Status Discovery();
  // Session: the address the peer assigned and the primary DNS server; publishes VornPppoeData.
  efi::Status Session(efi::Ipv4Address* own, efi::Ipv4Address* dns);
  // PPPOE_Stop: the receive filter back to discovery, a PADT, the timer and the receive ended.
  efi::Status Stop();

  // PppoeHost.
  void SendFrame(std::span<const uint8_t> frame) override;
  uint32_t TimeValue() override;
  void EnterSessionStage() override;
  void OfferTaken(std::span<const uint8_t> ac_name, std::span<const uint8_t> cookie) override;
  void Terminated() override;

 private:
  struct TransmitSlot {
    efi::ManagedNetworkCompletionToken token;
    efi::ManagedNetworkTransmitData data;
    uint8_t frame[kMaxFrameBytes];
    std::atomic<bool> busy;
    efi::Event event;
  };
  efi::Status ConfigureMnp(uint16_t ether_type);
  efi::Status ArmReceive();
  void StopReceive();
  efi::Status PublishLinkData();
  efi::Status FillConfig(const Login& login);
  // The retry count and the protocol under negotiation, as the client has them now.
  void NoteProgress();
  static void OnReceive(efi::Event, void* context);
  static void OnTransmitted(efi::Event, void* context);
  static void OnTimer(efi::Event, void* context);

  efi::Handle image_ = nullptr;
  NetworkChild child_;
  efi::ManagedNetwork* mnp_ = nullptr;
  NetworkChild ip_child_;
  void* ip4_ = nullptr;
  PppoeConfigData* config_ = nullptr;
  efi::SimpleNetworkMode mode_{};
  std::optional<PppoeClient> client_;
  efi::Event timer_ = nullptr;
  efi::Event receive_event_ = nullptr;
  efi::ManagedNetworkCompletionToken receive_token_{};
  bool receiving_ = false;
  TransmitSlot slots_[kTransmitSlots]{};
};

}  // namespace update::net::pppoe
