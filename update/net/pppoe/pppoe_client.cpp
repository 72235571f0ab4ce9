// The client's PPP context: the protocol list and its records, frame input and output, the PPP dispatch, the
// send-next routine, the reply primitives and the tick.
#include <cstring>

#include "update/net/heap_object.h"
#include "update/net/net_log.h"
#include "update/net/pppoe/ppp_constants.h"

namespace update::net::pppoe {
namespace {

void LogFrameHeader(const char* routine, std::span<const uint8_t> frame) {
  FrameView v;
  if (!ParseFrame(frame, &v)) return;
  // Headers only: session payloads carry the login (PAP) or what is derived from it (CHAP).
  Log("%s: Protocol Type=%x, VersionType=%x, code=%02x, Session ID=%04x, Length=%04zx\n", routine,
      v.ether_type, v.version_type, unsigned(v.code), v.session_id, v.payload.size());
}

PppProtocolId IdOfProtocol(uint16_t protocol) {
  switch (protocol) {
    case protocol::kLcp:
      return PppProtocolId::kLcp;
    case protocol::kPap:
      return PppProtocolId::kPap;
    case protocol::kChap:
      return PppProtocolId::kChap;
    case protocol::kIpcp:
      return PppProtocolId::kIpcp;
    default:
      return PppProtocolId::kNone;
  }
}

// A new zero-filled record on a new node at the head of the list; null when memory runs out.
template <class Record>
Record* InsertProtocol(PPPService& ppp, uint32_t tag, PppProtocolId id, LCPService* lcp) {
  auto* record = NewObject<Record>();
  auto* node = NewObject<PppProtocolNode>();
  if (!record || !node) {
    DeleteObject(record);
    DeleteObject(node);
    return nullptr;
  }
  *node = {.tag = tag, .next = ppp.protocols, .id = id, .record = record, .lcp = lcp};
  ppp.protocols = node;
  return record;
}

void CopyText(char* to, uint8_t* length, const char* from) {
  size_t n = strnlen(from, kLoginChars);
  memcpy(to, from, n);
  *length = uint8_t(n);
}

}  // namespace

PppoeClient::PppoeClient(PppoeHost& host, const MacAddress& own_mac, std::span<const uint8_t> service_name,
                         const Login& login)
    : host_(host) {
  service_name_size_ = service_name.size() < kMaxNameBytes ? service_name.size() : kMaxNameBytes;
  if (service_name_size_) memcpy(service_name_, service_name.data(), service_name_size_);
  peer_address_.own = own_mac;
  ppp_.role = kRoleAuthenticatingPeer;
  ppp_.peer_address = &peer_address_;
  ppp_.service = &host;
  environment_status_ = PPP_Environment_Init(login);
  if (efi::IsError(environment_status_))
    Log("PPP Environment Init Fail = %llx\n", (unsigned long long)environment_status_);
}

PppoeClient::~PppoeClient() { FreeEnvironment(); }

efi::Status PppoeClient::PPP_Environment_Init(const Login& login) {
  Log("PPP Environment Init\n");
  FreeEnvironment();
  auto* lcp = InsertProtocol<LCPService>(ppp_, kLcpNodeTag, PppProtocolId::kLcp, nullptr);
  if (!lcp) return Log("EFI OUT OF RESOURCES\n"), EFI_OUT_OF_RESOURCES;
  lcp->ours.accm_flag = 0;
  lcp->ours.mru_flag = 1;
  lcp->ours.magic_flag = 1;
  lcp->ours.auth_protocol = protocol::kPap;
  lcp->request_length = kLcpRequestBytes;
  lcp->mru = kPppoeMtu;
  lcp->peer_mru = kPppoeMtu;
  lcp->ours.magic = host_.TimeValue();
  if (lcp->ours.magic == 0) lcp->ours.magic = kFallbackMagic;
  if (!lcp->nak_buffer.Allocate(lcp->mru) || !lcp->reject_buffer.Allocate(lcp->mru))
    return Log("EFI OUT OF RESOURCES\n"), EFI_OUT_OF_RESOURCES;

  auto* pap = InsertProtocol<PAPService>(ppp_, kPapNodeTag, PppProtocolId::kPap, lcp);
  if (!pap) return Log("EFI OUT OF RESOURCES\n"), EFI_OUT_OF_RESOURCES;
  CopyText(pap->name, &pap->name_length, login.name);
  CopyText(pap->password, &pap->password_length, login.password);
  pap->protocol = protocol::kPap;
  pap->request_length = uint16_t(pap->name_length + pap->password_length + 6);

  auto* chap = InsertProtocol<CHAPService>(ppp_, kChapNodeTag, PppProtocolId::kChap, lcp);
  if (!chap) return Log("EFI OUT OF RESOURCES\n"), EFI_OUT_OF_RESOURCES;
  uint8_t length = 0;
  CopyText(chap->name, &length, login.name);
  chap->name_length = length;
  CopyText(chap->secret, &length, login.password);
  chap->PasswordLength = length;

  auto* ipcp = InsertProtocol<IPCPService>(ppp_, kIpcpNodeTag, PppProtocolId::kIpcp, lcp);
  if (!ipcp) return Log("EFI OUT OF RESOURCES\n"), EFI_OUT_OF_RESOURCES;
  ipcp->ask_primary_dns = ipcp->ask_secondary_dns = 1;
  Log("PPPOE Environment Init, Login_Name = %.*s\n", int(pap->name_length), pap->name);
  return EFI_SUCCESS;
}

void PppoeClient::FreeEnvironment() {
  while (PppProtocolNode* node = ppp_.protocols) {
    ppp_.protocols = node->next;
    switch (node->id) {
      case PppProtocolId::kLcp:
        DeleteObject(RecordOf<LCPService>(node));
        break;
      case PppProtocolId::kPap:
        if (PAPService* pap = RecordOf<PAPService>(node)) Wipe(pap, sizeof *pap);
        DeleteObject(RecordOf<PAPService>(node));
        break;
      case PppProtocolId::kChap:
        if (CHAPService* chap = RecordOf<CHAPService>(node)) Wipe(chap, sizeof *chap);
        DeleteObject(RecordOf<CHAPService>(node));
        break;
      case PppProtocolId::kIpcp:
        DeleteObject(RecordOf<IPCPService>(node));
        break;
      case PppProtocolId::kNone:
        break;
    }
    DeleteObject(node);
  }
}

void PppoeClient::Stop() {
  Log("PPPOE_Stop start\n");
  Terminate();
  // The login goes with the session: nothing that could answer a later challenge stays.
  if (auto* pap = Find<PAPService>(PppProtocolId::kPap)) {
    Wipe(pap->name, sizeof pap->name), Wipe(pap->password, sizeof pap->password);
    pap->name_length = pap->password_length = 0;
  }
  if (auto* chap = Find<CHAPService>(PppProtocolId::kChap)) {
    Wipe(chap->name, sizeof chap->name), Wipe(chap->secret, sizeof chap->secret);
    chap->name_length = chap->PasswordLength = 0;
  }
}

void PppoeClient::Fail(PppFailure failure) {
  if (failure_ != PppFailure::kNone) return;
  failure_ = failure;
  Log("PPPOE failure code %u\n", unsigned(failure));
}

PppState PppoeClient::lcp_state() const {
  const LCPService* lcp = Lcp();
  return lcp ? lcp->LCPCurrentState : PppState::kInitial;
}

PppState PppoeClient::ipcp_state() const {
  const IPCPService* ipcp = Ipcp();
  return ipcp ? ipcp->IPCPCurrentState : PppState::kInitial;
}

SessionResult PppoeClient::result() const {
  SessionResult r{};
  if (const IPCPService* ipcp = Ipcp())
    r.own = ipcp->own, r.peer = ipcp->peer, r.primary_dns = ipcp->primary_dns,
    r.secondary_dns = ipcp->secondary_dns;
  r.own_mac = peer_address_.own;
  r.concentrator_mac = peer_address_.concentrator;
  r.session_id = peer_address_.session_id;
  return r;
}

// The session has started once our first Configure-Request has a protocol.
bool PppoeClient::session_started() const {
  const LCPService* lcp = Lcp();
  return lcp && lcp->request_protocol != 0;
}

void PppoeClient::OnFrame(std::span<const uint8_t> frame) {
  if (frame.size() < kFrameHeaderBytes) {
    Log("Receive Discovery Packet Size Error\n");
    return;
  }
  FrameView v;
  if (!ParseFrame(frame, &v)) {
    Log("Packet is Invalid\n");
    return;
  }
  LogFrameHeader("Receive_PPPOE_Frame", frame);
  if (v.ether_type == kEtherTypeDiscovery)
    OnDiscovery(v);
  else if (v.ether_type == kEtherTypeSession)
    PPPOE_Receive_Session(v);
}

void PppoeClient::PPPOE_Receive_Session(const FrameView& v) {
  if (pppoe_state_ != PppoeState::kSession) return;
  const PppoePeerAddress& link = *ppp_.peer_address;
  if (v.code != Code::kSession) return Log("Session stage packet with non-0 code\n");
  if (v.session_id != link.session_id) return Log("Session id is no match\n");
  if (v.source != link.concentrator) return Log("Packet not from expected server\n");
  if (v.destination != link.own) return Log("Packet is not directly for us\n");
  PPP_Interpret(v);
}

void PppoeClient::PPP_Interpret(const FrameView& v) {
  PppPacket p;
  if (!ReadPppProtocol(v.payload, &p)) return;
  ppp_.last_protocol = p.protocol;
  if (p.protocol == protocol::kIp) return;  // IP is carried by another module
  PppProtocolNode* node = FindProtocol(ppp_, IdOfProtocol(p.protocol));
  if (!node) {
    // A protocol not on our list; only an open link refuses it (RFC 1661).
    LCPService* lcp = Lcp();
    if (lcp && lcp->LCPCurrentState == PppState::kOpened) efi::Ignore(LCP_Send_Protocol_Reject(*lcp, p));
    return;
  }
  if (!ParsePppPacket(v.payload, &p)) return Log("PPP packet length does not fit the frame\n");
  switch (node->id) {
    case PppProtocolId::kLcp:
      return PPP_LCP_Interpret(*RecordOf<LCPService>(node), p);
    case PppProtocolId::kPap:
      return PPP_PAP_Interpret(*RecordOf<PAPService>(node), p);
    case PppProtocolId::kChap:
      return PPP_CHAP_Interpret(*RecordOf<CHAPService>(node), p);
    case PppProtocolId::kIpcp:
      return PPP_NCP_IP_Interpret(*RecordOf<IPCPService>(node), *node->lcp, p);
    case PppProtocolId::kNone:
      return;
  }
}

efi::Status PppoeClient::Check_PPP_Output(uint8_t ppp_code) {
  Log("Check PPP Output\n");
  LCPService* lcp = Lcp();
  if (!lcp) return EFI_INVALID_PARAMETER;
  bool opened = lcp->LCPCurrentState == PppState::kOpened;
  switch (ppp_.phase) {
    case PppPhase::kLcp: {
      if (ppp_code != code::kConfigureRequest) return EFI_INVALID_PARAMETER;
      bool may_send = ppp_.link_up == 1 || lcp->LCPCurrentState == PppState::kClosed || opened;
      if (!may_send) return EFI_INVALID_PARAMETER;
      Log("PPP LCP Configure Request\n");
      return SendLcpRequest(*lcp) ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
    }
    case PppPhase::kPapAuthentication: {
      auto* pap = Find<PAPService>(PppProtocolId::kPap);
      if (!opened || !pap) return EFI_INVALID_PARAMETER;
      bool sent = SendPapRequest(*pap);
      pap->status = pap_status::kRequestSent;
      return sent ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
    }
    case PppPhase::kChapAuthentication:
      // The authenticator speaks first.
      return opened ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
    case PppPhase::kIpcp: {
      IPCPService* ipcp = Ipcp();
      if (!opened || !ipcp) return EFI_INVALID_PARAMETER;
      return SendIpcpRequest(*ipcp, *lcp) ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
    }
    case PppPhase::kNone:
      break;
  }
  return EFI_INVALID_PARAMETER;
}

size_t PppoeClient::PeerRoom(const LCPService& lcp) const {
  size_t link = kPppoeMtu - 2;  // the protocol field
  return lcp.peer_mru < link ? lcp.peer_mru : link;
}

FrameBuilder PppoeClient::PPP_Build_Frame(uint16_t protocol) const {
  const PppoePeerAddress& link = *ppp_.peer_address;
  FrameBuilder f(link.concentrator, link.own, kEtherTypeSession, Code::kSession, link.session_id);
  // Always the two-byte protocol field: we never compress it.
  (void)f.AppendBe16(protocol);
  return f;
}

efi::Status PppoeClient::SendPpp(uint16_t protocol, uint8_t ppp_code, uint8_t identifier,
                                 std::span<const uint8_t> data, std::span<const uint8_t> more) {
  FrameBuilder f = PPP_Build_Frame(protocol);
  size_t length = kPppHeaderBytes + data.size() + more.size();
  if (!(f.AppendU8(ppp_code) && f.AppendU8(identifier) && f.AppendBe16(uint16_t(length)) && f.Append(data) &&
        f.Append(more))) {
    Log("EFI OUT OF RESOURCES\n");
    return EFI_OUT_OF_RESOURCES;
  }
  std::span<const uint8_t> frame = f.Finish();
  LogFrameHeader("PPPOE_Send_Frame", frame);
  host_.SendFrame(frame);
  return EFI_SUCCESS;
}

void PppoeClient::NoteReceived(LCPService& lcp, const PppPacket& p) {
  lcp.received_protocol = p.protocol;
  lcp.received_length = p.length;
  lcp.ReceiveIdentifier = p.identifier;
}

void PppoeClient::PhaseAfterReply(const LCPService& lcp) {
  if (lcp.received_protocol == protocol::kLcp) ppp_.phase = PppPhase::kLcp;
  if (lcp.received_protocol == protocol::kIpcp) ppp_.phase = PppPhase::kIpcp;
}

efi::Status PppoeClient::LCP_Send_Ack(LCPService& lcp, const PppPacket& p) {
  Log("LCP Send ACK Message\n");
  return SendPpp(lcp.received_protocol, code::kConfigureAck, lcp.ReceiveIdentifier, p.data);
}

efi::Status PppoeClient::LCP_Send_Nak(LCPService& lcp) {
  Log("LCP Send NACK Message\n");
  return SendPpp(lcp.received_protocol, code::kConfigureNak, lcp.ReceiveIdentifier,
                 {lcp.nak_buffer.data(), lcp.nak_length});
}

efi::Status PppoeClient::LCP_Send_Reject(LCPService& lcp) {
  return SendPpp(lcp.received_protocol, code::kConfigureReject, lcp.ReceiveIdentifier,
                 {lcp.reject_buffer.data(), lcp.reject_length});
}

efi::Status PppoeClient::LCP_Send_Terminate_Req(LCPService& lcp) {
  return SendPpp(lcp.request_protocol, code::kTerminateRequest, NextIdentifier(), {});
}

efi::Status PppoeClient::LCP_Send_Terminate_Ack(LCPService& lcp, const PppPacket& p) {
  efi::Status status = SendPpp(lcp.received_protocol, code::kTerminateAck, lcp.ReceiveIdentifier, p.data);
  PhaseAfterReply(lcp);
  return status;
}

efi::Status PppoeClient::LCP_Send_Code_Reject(LCPService& lcp, const PppPacket& p) {
  // The rejected packet is returned whole, but never more than the peer takes; the reject is a packet of
  // our own and takes a new identifier.
  std::span<const uint8_t> rejected = p.packet;
  size_t room = PeerRoom(lcp) - kPppHeaderBytes;
  if (rejected.size() > room) rejected = rejected.first(room);
  efi::Status status = SendPpp(lcp.received_protocol, code::kCodeReject, NextIdentifier(), rejected);
  PhaseAfterReply(lcp);
  return status;
}

efi::Status PppoeClient::LCP_Send_Protocol_Reject(LCPService& lcp, const PppPacket& p) {
  // The packet may not parse: what stands after the protocol field is returned as it came.
  std::span<const uint8_t> rest = p.after_protocol;
  lcp.ReceiveIdentifier = rest.size() > 1 ? rest[1] : 0;
  lcp.received_length = rest.size() > 3 ? uint16_t(rest[2] << 8 | rest[3]) : 0;
  uint8_t rejected_protocol[2] = {uint8_t(p.protocol >> 8), uint8_t(p.protocol)};
  size_t room = PeerRoom(lcp) - kPppHeaderBytes - sizeof rejected_protocol;
  if (rest.size() > room) rest = rest.first(room);
  return SendPpp(protocol::kLcp, code::kProtocolReject, NextIdentifier(), rejected_protocol, rest);
}

efi::Status PppoeClient::LCP_Send_Echo_Reply(LCPService& lcp, const PppPacket& p) {
  constexpr size_t kMagicBytes = 4;
  if (p.data.size() < kMagicBytes) return Log("Echo-Request too short\n"), EFI_ABORTED;
  // Without a negotiated Magic-Number the field is zero (RFC 1661).
  uint8_t magic[kMagicBytes] = {};
  if (lcp.ours.magic_flag) PutBe32(magic, lcp.ours.magic);
  std::span<const uint8_t> rest = p.data.subspan(kMagicBytes);
  size_t room = PeerRoom(lcp) - kPppHeaderBytes - kMagicBytes;
  if (rest.size() > room) rest = rest.first(room);
  Log("LCP Send Echo Reply\n");
  return SendPpp(protocol::kLcp, code::kEchoReply, lcp.ReceiveIdentifier, magic, rest);
}

uint16_t PppoeClient::current_protocol() const {
  if (!session_started()) return 0;
  if (ipcp_state() != PppState::kInitial) return protocol::kIpcp;
  if (authentication_.pending) return auth_ == AuthChoice::kChap ? protocol::kChap : protocol::kPap;
  return protocol::kLcp;
}

bool PppoeClient::StartSession() {
  Log("PPPOE Session Phase start\n");
  LCPService* lcp = Lcp();
  if (pppoe_state_ != PppoeState::kSession || !lcp) return false;
  Log("!!PPP LCP Configure Request!!\n");
  session_ticks_ = 0;
  lcp->request_protocol = protocol::kLcp;
  if (lcp->LCPCurrentState == PppState::kInitial) lcp->LCPCurrentState = PppState::kReqSent;
  lcp->restart.tries = 0;
  ppp_.phase = PppPhase::kLcp;
  efi::Ignore(Check_PPP_Output(code::kConfigureRequest));
  return true;
}

void PppoeClient::OnTick() {
  TickDiscovery();
  if (pppoe_state_ != PppoeState::kSession || !session_started() || failure_ != PppFailure::kNone) return;
  LCPService& lcp = *Lcp();
  if (!session_up_ && ++session_ticks_ > kSessionDeadlineTicks) {
    Log("PPP session not up in time\n");
    if (lcp.LCPCurrentState != PppState::kOpened)
      Fail(PppFailure::kLcp);
    else if (authentication_.pending)
      Fail(auth_ == AuthChoice::kPap ? PppFailure::kPap : PppFailure::kChap);
    else
      Fail(PppFailure::kIpcp);
    return;
  }
  TickAutomaton(lcp.LCPCurrentState, lcp.restart, PppProtocolId::kLcp);
  TickAuthentication();
  if (lcp.LCPCurrentState == PppState::kOpened)
    if (IPCPService* ipcp = Ipcp())
      TickAutomaton(ipcp->IPCPCurrentState, ipcp->restart, PppProtocolId::kIpcp);
}

void PppoeClient::TickAutomaton(PppState& state, PppRestart& restart, PppProtocolId id) {
  bool lcp = id == PppProtocolId::kLcp;
  switch (state) {
    case PppState::kReqSent:
    case PppState::kAckRcvd:
    case PppState::kAckSent:
      if (restart.ticks && --restart.ticks) return;
      if (restart.tries >= kMaxConfigure) {
        Log("%s: no agreement after %u requests\n", lcp ? "LCP" : "IPCP", restart.tries);
        state = PppState::kStopped;
        Fail(lcp ? PppFailure::kLcp : PppFailure::kIpcp);
        return;
      }
      if (state == PppState::kAckRcvd) state = PppState::kReqSent;
      if (lcp)
        SendLcpRequest(*Lcp());
      else
        SendIpcpRequest(*Ipcp(), *Lcp());
      return;
    case PppState::kClosing:
    case PppState::kStopping:
      if (restart.ticks && --restart.ticks) return;
      state = state == PppState::kClosing ? PppState::kClosed : PppState::kStopped;
      return;
    default:
      return;
  }
}

}  // namespace update::net::pppoe
