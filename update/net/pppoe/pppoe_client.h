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
#include "update/net/pppoe/ppp_records.h"

namespace update::net::pppoe {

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

struct SessionResult {
  efi::Ipv4Address own, peer, primary_dns, secondary_dns;
  MacAddress own_mac, concentrator_mac;
  uint16_t session_id;  // as a number; on the wire high byte first
};

// The PPP state lives in the PPP context and the records on its protocol list, which the constructor builds;
// received session frames are dispatched by protocol through that list.
class PppoeClient {
 public:
  // `service_name` may be empty (any service); at most kMaxNameBytes bytes are kept.
  PppoeClient(PppoeHost& host, const MacAddress& own_mac, std::span<const uint8_t> service_name,
              const Login& login);
  ~PppoeClient();
  PppoeClient(const PppoeClient&) = delete;
  PppoeClient& operator=(const PppoeClient&) = delete;

  // What building the protocol list and its records gave: EFI_OUT_OF_RESOURCES leaves the client unusable.
  efi::Status environment_status() const { return environment_status_; }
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
  PppState lcp_state() const;
  PppState ipcp_state() const;
  PppPhase phase() const { return ppp_.phase; }
  const PPPService& ppp() const { return ppp_; }
  AuthChoice auth() const { return auth_; }
  bool authenticated() const { return authentication_.done; }
  // The addresses IPCP negotiated and the link they run on.
  SessionResult result() const;
  uint32_t discovery_retries() const { return discovery_retries_; }
  // The PPP protocol being negotiated (LCP, CHAP, PAP, then IPCP); 0 before the session.
  uint16_t current_protocol() const;

  static constexpr size_t kMaxNameBytes = 255;

 private:
  enum class Reply { kAck, kNak, kReject, kDropped };
  // Where our authentication stands between LCP opening and IPCP starting.
  struct Authentication {
    bool pending = false;
    bool done = false;
    uint8_t pap_id = 0;
    uint32_t ticks = 0;
    uint32_t tries = 0;
  };

  // Discovery.
  void SendPadi();
  void SendPadr();
  void SendPadt(uint16_t session_id);
  void OnDiscovery(const FrameView& frame);
  void OnPado(const FrameView& frame);
  void OnPads(const FrameView& frame);
  void OnPadt(const FrameView& frame);
  void Terminate();

  // The PPP context: the list and its records, session frames, dispatch and the send-next routine.
  efi::Status PPP_Environment_Init(const Login& login);
  void FreeEnvironment();
  template <class Record>
  Record* Find(PppProtocolId id) const {
    return RecordOf<Record>(FindProtocol(ppp_, id));
  }
  LCPService* Lcp() const { return Find<LCPService>(PppProtocolId::kLcp); }
  IPCPService* Ipcp() const { return Find<IPCPService>(PppProtocolId::kIpcp); }
  bool session_started() const;
  void PPPOE_Receive_Session(const FrameView& frame);
  void PPP_Interpret(const FrameView& frame);
  efi::Status Check_PPP_Output(uint8_t code);
  uint8_t NextIdentifier() { return ++identifier_; }
  size_t PeerRoom(const LCPService& lcp) const;
  void Fail(PppFailure failure);

  // A session frame to the concentrator with the protocol field; the PPP packet follows.
  FrameBuilder PPP_Build_Frame(uint16_t protocol) const;
  // One PPP packet in a session frame; EFI_OUT_OF_RESOURCES (nothing sent) when it does not fit.
  efi::Status SendPpp(uint16_t protocol, uint8_t code, uint8_t identifier, std::span<const uint8_t> data,
                      std::span<const uint8_t> more = {});
  // The replies, each to the packet that the LCP record's received fields describe.
  efi::Status LCP_Send_Ack(LCPService& lcp, const PppPacket& packet);
  efi::Status LCP_Send_Nak(LCPService& lcp);
  efi::Status LCP_Send_Reject(LCPService& lcp);
  efi::Status LCP_Send_Terminate_Req(LCPService& lcp);
  efi::Status LCP_Send_Terminate_Ack(LCPService& lcp, const PppPacket& packet);
  efi::Status LCP_Send_Code_Reject(LCPService& lcp, const PppPacket& packet);
  efi::Status LCP_Send_Protocol_Reject(LCPService& lcp, const PppPacket& packet);
  efi::Status LCP_Send_Echo_Reply(LCPService& lcp, const PppPacket& packet);
  // After a Terminate-Ack or Code-Reject: LCP's goes back to link establishment, IPCP's to the network phase.
  void PhaseAfterReply(const LCPService& lcp);
  // Records the packet being answered in the LCP record.
  static void NoteReceived(LCPService& lcp, const PppPacket& packet);

  // LCP.
  void PPP_LCP_Interpret(LCPService& lcp, const PppPacket& packet);
  bool SendLcpRequest(LCPService& lcp);
  Reply CheckLcpRequest(LCPService& lcp, const PppPacket& packet);
  bool ApplyLcpNak(LCPService& lcp, const PppPacket& packet);
  bool ApplyLcpReject(LCPService& lcp, const PppPacket& packet);
  void LcpUp(LCPService& lcp);
  void LcpDown(LCPService& lcp);
  // Authentication.
  void PPP_PAP_Interpret(PAPService& pap, const PppPacket& packet);
  bool SendPapRequest(PAPService& pap);
  void PPP_CHAP_Interpret(CHAPService& chap, const PppPacket& packet);
  void Authenticated();
  // IPCP.
  void StartIpcp();
  void PPP_NCP_IP_Interpret(IPCPService& ipcp, LCPService& lcp, const PppPacket& packet);
  bool SendIpcpRequest(IPCPService& ipcp, LCPService& lcp);
  Reply CheckIpcpRequest(IPCPService& ipcp, LCPService& lcp, const PppPacket& packet);
  void ApplyIpcpNak(IPCPService& ipcp, const PppPacket& packet);
  bool ApplyIpcpReject(IPCPService& ipcp, const PppPacket& packet);
  // Ticks.
  void TickDiscovery();
  // RFC 1661's restart timer of LCP or IPCP: the request again, or the end of the negotiation.
  void TickAutomaton(PppState& state, PppRestart& restart, PppProtocolId id);
  void TickAuthentication();

  PppoeHost& host_;
  uint8_t service_name_[kMaxNameBytes];
  size_t service_name_size_ = 0;

  PppoeState pppoe_state_ = PppoeState::kIdle;
  PppFailure failure_ = PppFailure::kNone;
  uint32_t discovery_retries_ = 0;
  uint32_t host_uniq_ = 0;
  uint8_t ac_cookie_[kMaxNameBytes];
  size_t ac_cookie_size_ = 0;

  PppoePeerAddress peer_address_{};
  PPPService ppp_{};
  efi::Status environment_status_ = EFI_SUCCESS;
  uint8_t identifier_ = 0;
  uint32_t session_ticks_ = 0;
  bool session_up_ = false;
  AuthChoice auth_ = AuthChoice::kNone;
  Authentication authentication_;
};

}  // namespace update::net::pppoe
