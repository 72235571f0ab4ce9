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

bool PppoeClient::SendLcpRequest(LCPService& lcp) {
  Log("LCP Send Config Req\n");
  uint8_t options[4 + 6];
  size_t n = 0;
  if (lcp.ours.mru_flag) {
    options[n++] = lcp_option::kMaximumReceiveUnit, options[n++] = 4;
    options[n++] = uint8_t(lcp.mru >> 8), options[n++] = uint8_t(lcp.mru);
  }
  if (lcp.ours.magic_flag) {
    options[n++] = lcp_option::kMagicNumber, options[n++] = 6;
    PutBe32(options + n, lcp.ours.magic);
    n += kMagicValueBytes;
  }
  // The request follows what the peer rejected, so its length does too.
  lcp.request_length = uint16_t(kPppHeaderBytes + n);
  lcp.restart.request_id = NextIdentifier();
  lcp.restart.tries++;
  lcp.restart.ticks = kRestartTicks;
  return !efi::IsError(
      SendPpp(protocol::kLcp, code::kConfigureRequest, lcp.restart.request_id, {options, n}));
}

PppoeClient::Reply PppoeClient::CheckLcpRequest(LCPService& lcp, const PppPacket& packet) {
  Log("LCP_Configure_Req_Check\n");
  ClearReplies(lcp);
  auto dropped = [&] {
    ClearReplies(lcp);
    return Reply::kDropped;
  };
  uint16_t peer_mru = kPppoeMtu;
  AuthChoice auth = AuthChoice::kNone;
  OptionReader options(packet.data);
  Option o;
  bool fits = true;
  while (options.Next(&o)) {
    switch (o.type) {
      case lcp_option::kMaximumReceiveUnit:
        if (o.value.size() != kMruValueBytes) return Log("LCP option of wrong size\n"), dropped();
        peer_mru = Be16(o.value);
        break;
      case lcp_option::kAsyncControlCharacterMap:
        if (o.value.size() != kAccmValueBytes) return Log("LCP option of wrong size\n"), dropped();
        break;
      case lcp_option::kAuthenticationProtocol: {
        if (o.value.size() < kProtocolBytes) return Log("LCP option of wrong size\n"), dropped();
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
          fits &= wanted == protocol::kChap ? AddToNak(lcp, kChapMd5Option) : AddToNak(lcp, kPapOption);
        }
        break;
      }
      case lcp_option::kMagicNumber: {
        if (o.value.size() != kMagicValueBytes) return Log("LCP option of wrong size\n"), dropped();
        if (Be32(o.value) == lcp.ours.magic) {
          // The link may be looped back: suggest another number.
          uint8_t suggestion[6] = {lcp_option::kMagicNumber, 6};
          PutBe32(suggestion + 2, host_.TimeValue() ^ lcp.ours.magic ^ kFallbackMagic);
          fits &= AddToNak(lcp, suggestion);
        }
        break;
      }
      case lcp_option::kProtocolFieldCompression:
      case lcp_option::kAddressControlFieldCompression:
        if (!o.value.empty()) return Log("LCP option of wrong size\n"), dropped();
        break;
      case lcp_option::kFcsAlternatives:
        break;
      default:  // Quality-Protocol and everything unknown
        fits &= AddToReject(lcp, o.whole);
    }
  }
  if (options.malformed() || !fits) return Log("LCP request with a malformed option\n"), dropped();
  // A Nak goes alone: what a Reject would have carried is asked again after it.
  Reply reply = Reply::kAck;
  if (lcp.reply_flags & reply_flag::kNakPending) {
    efi::Ignore(LCP_Send_Nak(lcp));
    reply = Reply::kNak;
  } else if (lcp.reply_flags & reply_flag::kRejectPending) {
    efi::Ignore(LCP_Send_Reject(lcp));
    reply = Reply::kReject;
  }
  ClearReplies(lcp);
  if (reply != Reply::kAck) return reply;
  efi::Ignore(LCP_Send_Ack(lcp, packet));
  // What an acknowledged request asked for holds, and only that: a request without authentication means none.
  lcp.peer_mru = peer_mru < kPppoeMtu ? peer_mru : kPppoeMtu;
  auth_ = auth;
  return Reply::kAck;
}

bool PppoeClient::ApplyLcpNak(LCPService& lcp, const PppPacket& packet) {
  if (!OptionsAreValid(packet.data)) return false;
  OptionReader options(packet.data);
  Option o;
  while (options.Next(&o)) {
    if (o.type == lcp_option::kMaximumReceiveUnit && o.value.size() == kMruValueBytes) {
      uint16_t suggested = Be16(o.value);
      if (suggested >= kMinimumMru && suggested <= kPppoeMtu) lcp.mru = suggested;
      lcp.ours.mru_flag = 1;
    } else if (o.type == lcp_option::kMagicNumber && o.value.size() == kMagicValueBytes) {
      lcp.ours.magic = host_.TimeValue() ^ Be32(o.value);
      if (lcp.ours.magic == 0) lcp.ours.magic = kFallbackMagic;
    }
  }
  return true;
}

bool PppoeClient::ApplyLcpReject(LCPService& lcp, const PppPacket& packet) {
  if (!OptionsAreValid(packet.data)) return false;
  OptionReader options(packet.data);
  Option o;
  while (options.Next(&o)) {
    if (o.type == lcp_option::kMaximumReceiveUnit) lcp.ours.mru_flag = 0;
    if (o.type == lcp_option::kMagicNumber) lcp.ours.magic_flag = 0;
  }
  return true;
}

void PppoeClient::LcpUp(LCPService& lcp) {
  Log("Set LCPCurrentState to OPEND\n");
  lcp.LCPCurrentState = PppState::kOpened;
  if (authentication_.done) return StartIpcp();
  switch (auth_) {
    case AuthChoice::kPap:
      Log("!!PPP PAP Configure Request!!\n");
      authentication_.pending = true;
      authentication_.tries = 0;
      ppp_.phase = PppPhase::kPapAuthentication;
      efi::Ignore(Check_PPP_Output(0));
      return;
    case AuthChoice::kChap:
      Log("!!PPP CHAP Configure Request!!\n");
      authentication_.pending = true;
      authentication_.ticks = kChapWaitTicks;
      ppp_.phase = PppPhase::kChapAuthentication;
      efi::Ignore(Check_PPP_Output(0));
      return;
    case AuthChoice::kNone:
      // The peer asked for no authentication: IPCP starts at once.
      return Authenticated();
  }
}

void PppoeClient::LcpDown(LCPService& lcp) {
  if (session_up_) Fail(PppFailure::kLcp);
  if (IPCPService* ipcp = Ipcp()) {
    ipcp->IPCPCurrentState = PppState::kInitial;
    ipcp->restart = {};
  }
  authentication_.pending = false;
  authentication_.done = false;
  // Our next Configure-Request is LCP's again.
  lcp.request_protocol = protocol::kLcp;
}

void PppoeClient::PPP_LCP_Interpret(LCPService& lcp, const PppPacket& p) {
  NoteReceived(lcp, p);
  Log("PPP_LCP_Interpret, LCPCurrentState = %x\n", unsigned(lcp.LCPCurrentState));
  PppState s = lcp.LCPCurrentState;
  if (s < PppState::kClosing) return;  // the final states take no packets
  bool closing = s == PppState::kClosing || s == PppState::kStopping;
  bool ours = p.identifier == lcp.restart.request_id;
  switch (p.code) {
    case code::kConfigureRequest: {
      if (closing) return;
      if (s == PppState::kOpened) {
        LcpDown(lcp);
        SendLcpRequest(lcp);
        lcp.LCPCurrentState =
            CheckLcpRequest(lcp, p) == Reply::kAck ? PppState::kAckSent : PppState::kReqSent;
        return;
      }
      Reply r = CheckLcpRequest(lcp, p);
      if (s == PppState::kReqSent && r == Reply::kAck) lcp.LCPCurrentState = PppState::kAckSent;
      if (s == PppState::kAckRcvd && r == Reply::kAck) LcpUp(lcp);
      if (s == PppState::kAckSent && (r == Reply::kNak || r == Reply::kReject))
        lcp.LCPCurrentState = PppState::kReqSent;
      return;
    }
    case code::kConfigureAck:
      if (closing || !ours) return;
      if (s == PppState::kReqSent) {
        lcp.LCPCurrentState = PppState::kAckRcvd;
        lcp.restart.tries = 0;
      } else if (s == PppState::kAckSent) {
        LcpUp(lcp);
      } else {  // a second Ack: start over
        if (s == PppState::kOpened) LcpDown(lcp);
        SendLcpRequest(lcp);
        lcp.LCPCurrentState = PppState::kReqSent;
      }
      return;
    case code::kConfigureNak:
    case code::kConfigureReject:
      if (closing || !ours) return;
      if (!(p.code == code::kConfigureNak ? ApplyLcpNak(lcp, p) : ApplyLcpReject(lcp, p))) return;
      if (s == PppState::kOpened) LcpDown(lcp);
      SendLcpRequest(lcp);
      if (s == PppState::kAckRcvd || s == PppState::kOpened) lcp.LCPCurrentState = PppState::kReqSent;
      return;
    case code::kTerminateRequest:
      efi::Ignore(LCP_Send_Terminate_Ack(lcp, p));
      if (s == PppState::kOpened) {
        LcpDown(lcp);
        lcp.LCPCurrentState = PppState::kStopping;
        lcp.restart.ticks = kRestartTicks;
      } else if (s == PppState::kAckRcvd || s == PppState::kAckSent) {
        lcp.LCPCurrentState = PppState::kReqSent;
      }
      break;
    case code::kTerminateAck:
      if (s == PppState::kClosing) lcp.LCPCurrentState = PppState::kClosed;
      if (s == PppState::kStopping) lcp.LCPCurrentState = PppState::kStopped;
      if (s == PppState::kAckRcvd) lcp.LCPCurrentState = PppState::kReqSent;
      if (s == PppState::kOpened) {
        LcpDown(lcp);
        SendLcpRequest(lcp);
        lcp.LCPCurrentState = PppState::kReqSent;
      }
      break;
    case code::kCodeReject:
      // Every code we send is one the link needs.
      if (s == PppState::kOpened) {
        LcpDown(lcp);
        efi::Ignore(LCP_Send_Terminate_Req(lcp));
        lcp.LCPCurrentState = PppState::kStopping;
        lcp.restart.ticks = kRestartTicks;
      } else {
        lcp.LCPCurrentState = s == PppState::kClosing ? PppState::kClosed : PppState::kStopped;
      }
      break;
    case code::kEchoRequest:
      if (!closing) efi::Ignore(LCP_Send_Echo_Reply(lcp, p));
      return;
    case code::kEchoReply:
    case code::kDiscardRequest:
      return;
    default:  // Protocol-Reject and unknown codes
      efi::Ignore(LCP_Send_Code_Reject(lcp, p));
      return;
  }
  // The link is closing or closed: the session cannot come up.
  if (session_started() && lcp.LCPCurrentState != PppState::kOpened &&
      lcp.LCPCurrentState < PppState::kReqSent)
    Fail(PppFailure::kLcp);
}

}  // namespace update::net::pppoe
