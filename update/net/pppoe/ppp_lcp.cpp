// LCP: our Configure-Request follows what the peer Naks and Rejects, the peer's request is checked option by
// option, and the state moves as RFC 1661's automaton says for the states this client uses.
#include "update/net/net_log.h"
#include "update/net/pppoe/ppp_constants.h"

namespace update::net::pppoe {
namespace {

constexpr size_t kMruValueBytes = 2;
constexpr size_t kAccmValueBytes = 4;
constexpr size_t kMagicValueBytes = 4;
constexpr size_t kProtocolBytes = 2;
constexpr uint8_t kPapOption[] = {lcp_option::kAuthenticationProtocol, 4, protocol::kPap >> 8,
                                  protocol::kPap & 0xFF};
constexpr uint8_t kChapMd5Option[] = {lcp_option::kAuthenticationProtocol, 5, protocol::kChap >> 8,
                                      protocol::kChap & 0xFF, kChapAlgorithmMd5};

}  // namespace

bool PppoeClient::SendLcpRequest() {
  Log("LCP Send Config Req\n");
  uint8_t options[4 + 6];
  size_t n = 0;
  if (request_mru_) {
    options[n++] = lcp_option::kMaximumReceiveUnit, options[n++] = 4;
    options[n++] = uint8_t(mru_ >> 8), options[n++] = uint8_t(mru_);
  }
  if (request_magic_) {
    options[n++] = lcp_option::kMagicNumber, options[n++] = 6;
    PutBe32(options + n, magic_);
    n += kMagicValueBytes;
  }
  lcp_.request_id = NextIdentifier();
  lcp_.tries++;
  lcp_.restart_ticks = kRestartTicks;
  return SendPpp(protocol::kLcp, code::kConfigureRequest, lcp_.request_id, {options, n});
}

PppoeClient::Reply PppoeClient::CheckLcpRequest(const PppPacket& packet) {
  Log("LCP_Configure_Req_Check\n");
  OptionBuffer nak, reject;
  uint16_t peer_mru = kPppoeMtu;
  AuthChoice auth = AuthChoice::kNone;
  OptionReader options(packet.data);
  Option o;
  bool fits = true;
  while (options.Next(&o)) {
    switch (o.type) {
      case lcp_option::kMaximumReceiveUnit:
        if (o.value.size() != kMruValueBytes) return Log("LCP option of wrong size\n"), Reply::kDropped;
        peer_mru = Be16(o.value);
        break;
      case lcp_option::kAsyncControlCharacterMap:
        if (o.value.size() != kAccmValueBytes) return Log("LCP option of wrong size\n"), Reply::kDropped;
        break;
      case lcp_option::kAuthenticationProtocol: {
        if (o.value.size() < kProtocolBytes) return Log("LCP option of wrong size\n"), Reply::kDropped;
        uint16_t wanted = Be16(o.value);
        if (wanted == protocol::kPap && o.value.size() == kProtocolBytes) {
          Log("PPP_PAP_PROTOCOL\n");
          auth = AuthChoice::kPap;
        } else if (wanted == protocol::kChap && o.value.size() == kProtocolBytes + 1 &&
                   o.value[kProtocolBytes] == kChapAlgorithmMd5) {
          Log("PPP_CHAP_PROTOCOL\n");
          auth = AuthChoice::kChap;
        } else {
          // CHAP with another algorithm: ask for MD5; anything else: propose PAP.
          fits &= wanted == protocol::kChap ? nak.Add(kChapMd5Option) : nak.Add(kPapOption);
        }
        break;
      }
      case lcp_option::kMagicNumber: {
        if (o.value.size() != kMagicValueBytes) return Log("LCP option of wrong size\n"), Reply::kDropped;
        if (Be32(o.value) == magic_) {
          // The link may be looped back: suggest another number.
          uint8_t suggestion[6] = {lcp_option::kMagicNumber, 6};
          PutBe32(suggestion + 2, host_.TimeValue() ^ magic_ ^ kFallbackMagic);
          fits &= nak.Add(suggestion);
        }
        break;
      }
      case lcp_option::kProtocolFieldCompression:
      case lcp_option::kAddressControlFieldCompression:
        if (!o.value.empty()) return Log("LCP option of wrong size\n"), Reply::kDropped;
        break;
      case lcp_option::kFcsAlternatives:
        break;
      default:  // Quality-Protocol and everything unknown
        fits &= reject.Add(o.whole);
    }
  }
  if (options.malformed() || !fits) return Log("LCP request with a malformed option\n"), Reply::kDropped;
  if (!nak.empty()) {
    Log("LCP Send NACK Message\n");
    SendPpp(protocol::kLcp, code::kConfigureNak, packet.identifier, nak.bytes());
    return Reply::kNak;
  }
  if (!reject.empty()) {
    SendPpp(protocol::kLcp, code::kConfigureReject, packet.identifier, reject.bytes());
    return Reply::kReject;
  }
  Log("LCP Send ACK Message\n");
  SendPpp(protocol::kLcp, code::kConfigureAck, packet.identifier, packet.data);
  // What an acknowledged request asked for holds, and only that: a request without authentication means none.
  peer_mru_ = peer_mru < kPppoeMtu ? peer_mru : kPppoeMtu;
  auth_ = auth;
  return Reply::kAck;
}

bool PppoeClient::ApplyLcpNak(const PppPacket& packet) {
  if (!OptionsAreValid(packet.data)) return false;
  OptionReader options(packet.data);
  Option o;
  while (options.Next(&o)) {
    if (o.type == lcp_option::kMaximumReceiveUnit && o.value.size() == kMruValueBytes) {
      uint16_t suggested = Be16(o.value);
      if (suggested >= kMinimumMru && suggested <= kPppoeMtu) mru_ = suggested;
      request_mru_ = true;
    } else if (o.type == lcp_option::kMagicNumber && o.value.size() == kMagicValueBytes) {
      magic_ = host_.TimeValue() ^ Be32(o.value);
      if (magic_ == 0) magic_ = kFallbackMagic;
    }
  }
  return true;
}

bool PppoeClient::ApplyLcpReject(const PppPacket& packet) {
  if (!OptionsAreValid(packet.data)) return false;
  OptionReader options(packet.data);
  Option o;
  while (options.Next(&o)) {
    if (o.type == lcp_option::kMaximumReceiveUnit) request_mru_ = false;
    if (o.type == lcp_option::kMagicNumber) request_magic_ = false;
  }
  return true;
}

void PppoeClient::SendEchoReply(const PppPacket& packet) {
  if (packet.data.size() < kMagicValueBytes) return Log("Echo-Request too short\n");
  uint8_t magic[kMagicValueBytes] = {};
  if (request_magic_) PutBe32(magic, magic_);
  std::span<const uint8_t> rest = packet.data.subspan(kMagicValueBytes);
  size_t room = PeerRoom() - kPppHeaderBytes - kMagicValueBytes;
  if (rest.size() > room) rest = rest.first(room);
  Log("LCP Send Echo Reply\n");
  SendPpp(protocol::kLcp, code::kEchoReply, packet.identifier, magic, rest);
}

void PppoeClient::LcpUp() {
  Log("Set LCPCurrentState to OPEND\n");
  lcp_.state = PppState::kOpened;
  if (authenticated_) return StartIpcp();
  switch (auth_) {
    case AuthChoice::kPap:
      Log("!!PPP PAP Configure Request!!\n");
      auth_pending_ = true;
      auth_tries_ = 0;
      SendPapRequest();
      return;
    case AuthChoice::kChap:
      Log("!!PPP CHAP Configure Request!!\n");
      auth_pending_ = true;
      auth_ticks_ = kChapWaitTicks;
      return;
    case AuthChoice::kNone:
      // The peer asked for no authentication: IPCP starts at once.
      return Authenticated();
  }
}

void PppoeClient::LcpDown() {
  if (session_up_) Fail(PppFailure::kLcp);
  ipcp_ = {};
  auth_pending_ = false;
  authenticated_ = false;
}

void PppoeClient::OnLcp(const PppPacket& p) {
  Log("PPP_LCP_Interpret, LCPCurrentState = %x\n", unsigned(lcp_.state));
  PppState s = lcp_.state;
  if (s < PppState::kClosing) return;  // the final states take no packets
  bool closing = s == PppState::kClosing || s == PppState::kStopping;
  bool ours = p.identifier == lcp_.request_id;
  switch (p.code) {
    case code::kConfigureRequest: {
      if (closing) return;
      if (s == PppState::kOpened) {
        LcpDown();
        SendLcpRequest();
        lcp_.state = CheckLcpRequest(p) == Reply::kAck ? PppState::kAckSent : PppState::kReqSent;
        return;
      }
      Reply r = CheckLcpRequest(p);
      if (s == PppState::kReqSent && r == Reply::kAck) lcp_.state = PppState::kAckSent;
      if (s == PppState::kAckRcvd && r == Reply::kAck) LcpUp();
      if (s == PppState::kAckSent && (r == Reply::kNak || r == Reply::kReject))
        lcp_.state = PppState::kReqSent;
      return;
    }
    case code::kConfigureAck:
      if (closing || !ours) return;
      if (s == PppState::kReqSent) {
        lcp_.state = PppState::kAckRcvd;
        lcp_.tries = 0;
      } else if (s == PppState::kAckSent) {
        LcpUp();
      } else {  // a second Ack: start over
        if (s == PppState::kOpened) LcpDown();
        SendLcpRequest();
        lcp_.state = PppState::kReqSent;
      }
      return;
    case code::kConfigureNak:
    case code::kConfigureReject:
      if (closing || !ours) return;
      if (!(p.code == code::kConfigureNak ? ApplyLcpNak(p) : ApplyLcpReject(p))) return;
      if (s == PppState::kOpened) LcpDown();
      SendLcpRequest();
      if (s == PppState::kAckRcvd || s == PppState::kOpened) lcp_.state = PppState::kReqSent;
      return;
    case code::kTerminateRequest:
      SendPpp(protocol::kLcp, code::kTerminateAck, p.identifier, p.data);
      if (s == PppState::kOpened) {
        LcpDown();
        lcp_.state = PppState::kStopping;
        lcp_.restart_ticks = kRestartTicks;
      } else if (s == PppState::kAckRcvd || s == PppState::kAckSent) {
        lcp_.state = PppState::kReqSent;
      }
      break;
    case code::kTerminateAck:
      if (s == PppState::kClosing) lcp_.state = PppState::kClosed;
      if (s == PppState::kStopping) lcp_.state = PppState::kStopped;
      if (s == PppState::kAckRcvd) lcp_.state = PppState::kReqSent;
      if (s == PppState::kOpened) {
        LcpDown();
        SendLcpRequest();
        lcp_.state = PppState::kReqSent;
      }
      break;
    case code::kCodeReject:
      // Every code we send is one the link needs.
      if (s == PppState::kOpened) {
        LcpDown();
        SendPpp(protocol::kLcp, code::kTerminateRequest, NextIdentifier(), {});
        lcp_.state = PppState::kStopping;
        lcp_.restart_ticks = kRestartTicks;
      } else {
        lcp_.state = s == PppState::kClosing ? PppState::kClosed : PppState::kStopped;
      }
      break;
    case code::kEchoRequest:
      if (!closing) SendEchoReply(p);
      return;
    case code::kEchoReply:
    case code::kDiscardRequest:
      return;
    default:  // Protocol-Reject and unknown codes
      SendCodeReject(protocol::kLcp, p);
      return;
  }
  // The link is closing or closed: the session cannot come up.
  if (session_started_ && lcp_.state != PppState::kOpened && lcp_.state < PppState::kReqSent)
    Fail(PppFailure::kLcp);
}

}  // namespace update::net::pppoe
