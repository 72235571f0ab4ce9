// The client's frame input and output, the PPP dispatch, the reply primitives and the tick.
#include <cstring>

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

}  // namespace

PppoeClient::PppoeClient(PppoeHost& host, const MacAddress& own_mac, std::span<const uint8_t> service_name,
                         const Login& login)
    : host_(host), own_mac_(own_mac) {
  service_name_size_ = service_name.size() < kMaxNameBytes ? service_name.size() : kMaxNameBytes;
  if (service_name_size_) memcpy(service_name_, service_name.data(), service_name_size_);
  memset(&login_, 0, sizeof login_);
  name_size_ = strnlen(login.name, kLoginChars);
  password_size_ = strnlen(login.password, kLoginChars);
  memcpy(login_.name, login.name, name_size_);
  memcpy(login_.password, login.password, password_size_);
  magic_ = host_.TimeValue();
  if (magic_ == 0) magic_ = kFallbackMagic;
  result_.own_mac = own_mac;
  Log("PPPOE Environment Init, Login_Name = %s\n", login_.name);
}

PppoeClient::~PppoeClient() { Wipe(&login_, sizeof login_); }

void PppoeClient::Stop() {
  Log("PPPOE_Stop start\n");
  Terminate();
  Wipe(&login_, sizeof login_);
  name_size_ = password_size_ = 0;
}

void PppoeClient::Fail(PppFailure failure) {
  if (failure_ != PppFailure::kNone) return;
  failure_ = failure;
  Log("PPPOE failure code %u\n", unsigned(failure));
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
    OnSession(v);
}

void PppoeClient::OnSession(const FrameView& v) {
  if (pppoe_state_ != PppoeState::kSession) return;
  if (v.code != Code::kSession) return Log("Session stage packet with non-0 code\n");
  if (v.session_id != session_id_) return Log("Session id is no match\n");
  if (v.source != concentrator_) return Log("Packet not from expected server\n");
  if (v.destination != own_mac_) return Log("Packet is not directly for us\n");
  PppPacket p;
  if (!ReadPppProtocol(v.payload, &p)) return;
  if (p.protocol == protocol::kIp) return;  // IP is carried by another module
  bool known = p.protocol == protocol::kLcp || p.protocol == protocol::kPap ||
               p.protocol == protocol::kChap || p.protocol == protocol::kIpcp;
  if (!known) {
    if (lcp_.state == PppState::kOpened) SendProtocolReject(p);
    return;
  }
  if (!ParsePppPacket(v.payload, &p)) return Log("PPP packet length does not fit the frame\n");
  switch (p.protocol) {
    case protocol::kLcp:
      return OnLcp(p);
    case protocol::kPap:
      return OnPap(p);
    case protocol::kChap:
      return OnChap(p);
    default:
      return OnIpcp(p);
  }
}

size_t PppoeClient::PeerRoom() const {
  size_t link = kPppoeMtu - 2;  // the protocol field
  return peer_mru_ < link ? peer_mru_ : link;
}

bool PppoeClient::SendPpp(uint16_t protocol, uint8_t ppp_code, uint8_t identifier,
                          std::span<const uint8_t> data, std::span<const uint8_t> more) {
  FrameBuilder f(concentrator_, own_mac_, kEtherTypeSession, Code::kSession, session_id_);
  size_t length = kPppHeaderBytes + data.size() + more.size();
  if (!(f.AppendBe16(protocol) && f.AppendU8(ppp_code) && f.AppendU8(identifier) &&
        f.AppendBe16(uint16_t(length)) && f.Append(data) && f.Append(more)))
    return false;
  std::span<const uint8_t> frame = f.Finish();
  LogFrameHeader("PPPOE_Send_Frame", frame);
  host_.SendFrame(frame);
  return true;
}

void PppoeClient::SendCodeReject(uint16_t protocol, const PppPacket& packet) {
  // The rejected packet is returned whole, but never more than the peer takes.
  std::span<const uint8_t> rejected = packet.packet;
  size_t room = PeerRoom() - kPppHeaderBytes;
  if (rejected.size() > room) rejected = rejected.first(room);
  SendPpp(protocol, code::kCodeReject, NextIdentifier(), rejected);
}

void PppoeClient::SendProtocolReject(const PppPacket& packet) {
  uint8_t rejected_protocol[2] = {uint8_t(packet.protocol >> 8), uint8_t(packet.protocol)};
  std::span<const uint8_t> rest = packet.after_protocol;
  size_t room = PeerRoom() - kPppHeaderBytes - sizeof rejected_protocol;
  if (rest.size() > room) rest = rest.first(room);
  SendPpp(protocol::kLcp, code::kProtocolReject, NextIdentifier(), rejected_protocol, rest);
}

uint16_t PppoeClient::current_protocol() const {
  if (!session_started_) return 0;
  if (ipcp_.state != PppState::kInitial) return protocol::kIpcp;
  if (auth_pending_) return auth_ == AuthChoice::kChap ? protocol::kChap : protocol::kPap;
  return protocol::kLcp;
}

bool PppoeClient::StartSession() {
  Log("PPPOE Session Phase start\n");
  if (pppoe_state_ != PppoeState::kSession) return false;
  Log("!!PPP LCP Configure Request!!\n");
  session_started_ = true;
  session_ticks_ = 0;
  if (lcp_.state == PppState::kInitial) lcp_.state = PppState::kReqSent;
  lcp_.tries = 0;
  SendLcpRequest();
  return true;
}

void PppoeClient::OnTick() {
  TickDiscovery();
  if (pppoe_state_ != PppoeState::kSession || !session_started_ || failure_ != PppFailure::kNone) return;
  if (!session_up_ && ++session_ticks_ > kSessionDeadlineTicks) {
    Log("PPP session not up in time\n");
    if (lcp_.state != PppState::kOpened)
      Fail(PppFailure::kLcp);
    else if (auth_pending_)
      Fail(auth_ == AuthChoice::kPap ? PppFailure::kPap : PppFailure::kChap);
    else
      Fail(PppFailure::kIpcp);
    return;
  }
  TickAutomaton(lcp_, true);
  TickAuthentication();
  if (lcp_.state == PppState::kOpened) TickAutomaton(ipcp_, false);
}

void PppoeClient::TickAutomaton(Automaton& a, bool lcp) {
  switch (a.state) {
    case PppState::kReqSent:
    case PppState::kAckRcvd:
    case PppState::kAckSent:
      if (a.restart_ticks && --a.restart_ticks) return;
      if (a.tries >= kMaxConfigure) {
        Log("%s: no agreement after %u requests\n", lcp ? "LCP" : "IPCP", a.tries);
        a.state = PppState::kStopped;
        Fail(lcp ? PppFailure::kLcp : PppFailure::kIpcp);
        return;
      }
      if (a.state == PppState::kAckRcvd) a.state = PppState::kReqSent;
      lcp ? SendLcpRequest() : SendIpcpRequest();
      return;
    case PppState::kClosing:
    case PppState::kStopping:
      if (a.restart_ticks && --a.restart_ticks) return;
      a.state = a.state == PppState::kClosing ? PppState::kClosed : PppState::kStopped;
      return;
    default:
      return;
  }
}

}  // namespace update::net::pppoe
