// The PPPoE host and the PPP peer that authenticates itself, as one machine: it is fed received frames and
// the 0.5 s ticks of the PPPoE timer, sends through its host, and latches its outcome. Discovery (PADI to
// PADS), LCP, PAP or CHAP as the access concentrator asks, then IPCP with the DNS options.
//
// Every request is resent on the RFC 1661 restart timer (3 s, 10 tries), every wait has a deadline, and
// the first failure is latched and never cleared: a new attempt makes a new client.
#pragma once
#include <cstdint>
#include <span>

#include "platform/uefi/service_binding.h"
#include "update/net/pppoe/pppoe_frame.h"

namespace update::net::pppoe {

// A login text holds up to this many characters, as the update front end takes them.
inline constexpr size_t kLoginChars = 40;
inline constexpr uint32_t kTicksPerSecond = 2;  // the PPPoE timer runs every 0.5 s

struct Login {
  char name[kLoginChars + 1];
  char password[kLoginChars + 1];
};

// What the machine needs from outside: a way to send, the clock's time-derived value, and the switch of the
// receive filter to session frames.
class PppoeHost {
 public:
  virtual void SendFrame(std::span<const uint8_t> frame) = 0;
  virtual uint32_t TimeValue() = 0;
  virtual void EnterSessionStage() {}
  // The offer taken: its AC-Name and AC-Cookie (either may be empty).
  virtual void OfferTaken(std::span<const uint8_t> /*ac_name*/, std::span<const uint8_t> /*cookie*/) {}
  // The PPPoE state went back to idle: what was learned of the concentrator is forgotten.
  virtual void Terminated() {}

 protected:
  ~PppoeHost() = default;
};

enum class PppoeState : uint16_t { kIdle = 0, kPadiSent = 1, kPadrSent = 2, kSession = 3, kTerminated = 4 };
// The failure codes of the service; the first one stays.
enum class PppFailure : uint16_t { kNone = 0, kDiscovery = 1, kLcp = 2, kPap = 3, kChap = 4, kIpcp = 5 };
// RFC 1661 state numbering.
enum class PppState : uint8_t {
  kInitial = 0,
  kStarting = 1,
  kClosed = 2,
  kStopped = 3,
  kClosing = 4,
  kStopping = 5,
  kReqSent = 6,
  kAckRcvd = 7,
  kAckSent = 8,
  kOpened = 9,
};
enum class AuthChoice : uint8_t { kNone = 0, kChap = 1, kPap = 2 };

struct SessionResult {
  efi::Ipv4Address own, peer, primary_dns, secondary_dns;
  MacAddress own_mac, concentrator_mac;
  uint16_t session_id;  // as a number; on the wire high byte first
};

class PppoeClient {
 public:
  // `service_name` may be empty (any service); at most kMaxNameBytes bytes are kept.
  PppoeClient(PppoeHost& host, const MacAddress& own_mac, std::span<const uint8_t> service_name,
              const Login& login);
  ~PppoeClient();
  PppoeClient(const PppoeClient&) = delete;
  PppoeClient& operator=(const PppoeClient&) = delete;

  // Discovery: PADI now; PADI and PADR resends come with the ticks.
  void StartDiscovery();
  // Session: our LCP Configure-Request; false unless discovery entered the session.
  bool StartSession();
  // A received Ethernet frame (either EtherType), header included.
  void OnFrame(std::span<const uint8_t> frame);
  void OnTick();
  // PPPOE_Stop: a PADT when a session exists, then idle; the login copies are wiped.
  void Stop();

  PppoeState pppoe_state() const { return pppoe_state_; }
  PppFailure failure() const { return failure_; }
  bool session_up() const { return session_up_; }
  PppState lcp_state() const { return lcp_.state; }
  PppState ipcp_state() const { return ipcp_.state; }
  AuthChoice auth() const { return auth_; }
  bool authenticated() const { return authenticated_; }
  const SessionResult& result() const { return result_; }
  uint32_t discovery_retries() const { return discovery_retries_; }
  // The PPP protocol being negotiated (LCP, CHAP, PAP, then IPCP); 0 before the session.
  uint16_t current_protocol() const;

  static constexpr size_t kMaxNameBytes = 255;

 private:
  // The negotiation state of one control protocol (LCP or IPCP).
  struct Automaton {
    PppState state = PppState::kInitial;
    uint8_t request_id = 0;
    uint32_t restart_ticks = 0;
    uint32_t tries = 0;
  };
  enum class Reply { kAck, kNak, kReject, kDropped };

  // Discovery.
  void SendPadi();
  void SendPadr();
  void SendPadt(uint16_t session_id);
  void OnDiscovery(const FrameView& frame);
  void OnPado(const FrameView& frame);
  void OnPads(const FrameView& frame);
  void OnPadt(const FrameView& frame);
  void Terminate();
  // Session frames and PPP dispatch.
  void OnSession(const FrameView& frame);
  bool SendPpp(uint16_t protocol, uint8_t code, uint8_t identifier, std::span<const uint8_t> data,
               std::span<const uint8_t> more = {});
  uint8_t NextIdentifier() { return ++identifier_; }
  size_t PeerRoom() const;
  void SendCodeReject(uint16_t protocol, const PppPacket& packet);
  void SendProtocolReject(const PppPacket& packet);
  void Fail(PppFailure failure);
  // LCP.
  void OnLcp(const PppPacket& packet);
  bool SendLcpRequest();
  Reply CheckLcpRequest(const PppPacket& packet);
  bool ApplyLcpNak(const PppPacket& packet);
  bool ApplyLcpReject(const PppPacket& packet);
  void LcpUp();
  void LcpDown();
  void SendEchoReply(const PppPacket& packet);
  // Authentication.
  void OnPap(const PppPacket& packet);
  bool SendPapRequest();
  void OnChap(const PppPacket& packet);
  void Authenticated();
  // IPCP.
  void StartIpcp();
  void OnIpcp(const PppPacket& packet);
  bool SendIpcpRequest();
  Reply CheckIpcpRequest(const PppPacket& packet);
  void ApplyIpcpNak(const PppPacket& packet);
  bool ApplyIpcpReject(const PppPacket& packet);
  // Ticks.
  void TickDiscovery();
  void TickAutomaton(Automaton& a, bool lcp);
  void TickAuthentication();

  PppoeHost& host_;
  MacAddress own_mac_;
  uint8_t service_name_[kMaxNameBytes];
  size_t service_name_size_ = 0;
  Login login_;
  size_t name_size_ = 0, password_size_ = 0;

  PppoeState pppoe_state_ = PppoeState::kIdle;
  PppFailure failure_ = PppFailure::kNone;
  uint32_t discovery_retries_ = 0;
  uint32_t host_uniq_ = 0;
  MacAddress concentrator_{};
  uint8_t ac_cookie_[kMaxNameBytes];
  size_t ac_cookie_size_ = 0;
  uint16_t session_id_ = 0;

  uint8_t identifier_ = 0;
  bool session_started_ = false;
  uint32_t session_ticks_ = 0;
  bool session_up_ = false;

  Automaton lcp_;
  uint16_t mru_ = kPppoeMtu;
  bool request_mru_ = true;
  bool request_magic_ = true;
  uint32_t magic_ = 0;
  uint16_t peer_mru_ = kPppoeMtu;
  AuthChoice auth_ = AuthChoice::kNone;

  bool auth_pending_ = false;
  bool authenticated_ = false;
  uint8_t pap_id_ = 0;
  uint32_t auth_ticks_ = 0;
  uint32_t auth_tries_ = 0;

  Automaton ipcp_;
  bool ask_primary_dns_ = true, ask_secondary_dns_ = true;
  bool address_from_nak_ = false;
  SessionResult result_{};
};

}  // namespace update::net::pppoe
