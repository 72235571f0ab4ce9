// IPCP with the DNS options: our request proposes what we know, follows the peer's Naks and drops what it
// rejects; an address the peer assigned by a Nak is never replaced by the peer's own address.
#include "update/net/net_log.h"
#include "update/net/pppoe/ppp_constants.h"

namespace update::net::pppoe {
namespace {

constexpr size_t kAddressBytes = 4;
constexpr size_t kAddressOptionBytes = 6;

bool IsZero(const efi::Ipv4Address& a) { return !(a.addr[0] | a.addr[1] | a.addr[2] | a.addr[3]); }
efi::Ipv4Address ToAddress(std::span<const uint8_t> v) { return {{v[0], v[1], v[2], v[3]}}; }
bool IsAddressOption(uint8_t type) {
  return type == ipcp_option::kIpAddress || type == ipcp_option::kPrimaryDnsAddress ||
         type == ipcp_option::kSecondaryDnsAddress;
}
// The three address options are 6 bytes; anything else in their place spoils the whole packet.
bool AddressOptionsAreSized(std::span<const uint8_t> data) {
  if (!OptionsAreValid(data)) return false;
  OptionReader options(data);
  Option o;
  while (options.Next(&o))
    if (IsAddressOption(o.type) && o.value.size() != kAddressBytes) return false;
  return true;
}
void LogAddress(const char* what, const efi::Ipv4Address& a) {
  Log("PPPoE %s IP = %d.%d.%d.%d\n", what, a.addr[0], a.addr[1], a.addr[2], a.addr[3]);
}

}  // namespace

void PppoeClient::StartIpcp() {
  Log("!!PPP IPCP Configure Request!!\n");
  IPCPService* ipcp = Ipcp();
  LCPService* lcp = Lcp();
  if (!ipcp || !lcp) return;
  ipcp->restart = {};
  ipcp->IPCPCurrentState = PppState::kReqSent;
  lcp->request_protocol = protocol::kIpcp;
  ppp_.phase = PppPhase::kIpcp;
  efi::Ignore(Check_PPP_Output(0));
}

bool PppoeClient::SendIpcpRequest(IPCPService& ipcp, LCPService& lcp) {
  Log("NCP_IP_Send_Config_Req\n");
  uint8_t options[3 * kAddressOptionBytes];
  size_t n = 0;
  auto add = [&](uint8_t type, const efi::Ipv4Address& a) {
    options[n] = type, options[n + 1] = kAddressOptionBytes;
    memcpy(options + n + 2, a.addr, kAddressBytes);
    n += kAddressOptionBytes;
  };
  add(ipcp_option::kIpAddress, ipcp.own);
  if (ipcp.ask_primary_dns) add(ipcp_option::kPrimaryDnsAddress, ipcp.primary_dns);
  if (ipcp.ask_secondary_dns) add(ipcp_option::kSecondaryDnsAddress, ipcp.secondary_dns);
  // A DNS option the peer rejected is left out, and the request is that much shorter.
  lcp.request_length = uint16_t(kPppHeaderBytes + n);
  ipcp.restart.request_id = NextIdentifier();
  ipcp.restart.tries++;
  ipcp.restart.ticks = kRestartTicks;
  return !efi::IsError(
      SendPpp(protocol::kIpcp, code::kConfigureRequest, ipcp.restart.request_id, {options, n}));
}

PppoeClient::Reply PppoeClient::CheckIpcpRequest(IPCPService& ipcp, LCPService& lcp, const PppPacket& p) {
  Log("NCP_Configure_Req_Check\n");
  if (!AddressOptionsAreSized(p.data)) return Log("IPCP request with a malformed option\n"), Reply::kDropped;
  ClearReplies(lcp);
  ipcp.reply_flags = 0;
  // What the request carries counts only once it is acknowledged.
  IPCPService learned = ipcp;
  OptionReader options(p.data);
  Option o;
  while (options.Next(&o)) {
    if (!IsAddressOption(o.type)) {
      AddToReject(lcp, o.whole);  // cannot overflow: the options came in a smaller packet
      continue;
    }
    efi::Ipv4Address a = ToAddress(o.value);
    if (o.type == ipcp_option::kIpAddress) {
      LogAddress("NCP_IP_ADDRESS", a);
      if (IsZero(a)) continue;
      learned.peer = a;
      if (!ipcp.address_from_nak) learned.own = a;
    } else if (IsZero(a)) {
      AddToReject(lcp, o.whole);
    } else {
      LogAddress(
          o.type == ipcp_option::kPrimaryDnsAddress ? "NCP_PRIMARY_DNS_ADDRESS" : "NCP_SECONDARY_DNS_ADDRESS",
          a);
      (o.type == ipcp_option::kPrimaryDnsAddress ? learned.primary_dns : learned.secondary_dns) = a;
    }
  }
  if (lcp.reply_flags & reply_flag::kRejectPending) {
    ipcp.reply_flags = lcp.reply_flags;
    efi::Ignore(LCP_Send_Reject(lcp));
    ClearReplies(lcp);
    return Reply::kReject;
  }
  efi::Ignore(LCP_Send_Ack(lcp, p));
  ipcp.own = learned.own, ipcp.peer = learned.peer;
  ipcp.primary_dns = learned.primary_dns, ipcp.secondary_dns = learned.secondary_dns;
  return Reply::kAck;
}

void PppoeClient::ApplyIpcpNak(IPCPService& ipcp, const PppPacket& p) {
  OptionReader options(p.data);
  Option o;
  while (options.Next(&o)) {
    if (!IsAddressOption(o.type)) continue;
    efi::Ipv4Address a = ToAddress(o.value);
    if (o.type == ipcp_option::kIpAddress) {
      if (IsZero(a)) continue;
      ipcp.own = a;
      ipcp.address_from_nak = true;
    } else {
      (o.type == ipcp_option::kPrimaryDnsAddress ? ipcp.primary_dns : ipcp.secondary_dns) = a;
    }
  }
}

// False when the peer rejected the IP-Address option: the address cannot be negotiated.
bool PppoeClient::ApplyIpcpReject(IPCPService& ipcp, const PppPacket& p) {
  Log("NCP_IP_Configure_Reject_Check\n");
  OptionReader options(p.data);
  Option o;
  bool address_ok = true;
  while (options.Next(&o)) {
    if (o.type == ipcp_option::kIpAddress) address_ok = false;
    if (o.type == ipcp_option::kPrimaryDnsAddress) ipcp.ask_primary_dns = 0;
    if (o.type == ipcp_option::kSecondaryDnsAddress) ipcp.ask_secondary_dns = 0;
  }
  return address_ok;
}

void PppoeClient::PPP_NCP_IP_Interpret(IPCPService& ipcp, LCPService& lcp, const PppPacket& p) {
  Log("PPP NCP IP Interpret\n");
  if (lcp.LCPCurrentState != PppState::kOpened) return;
  lcp.ours.pfc_flag = 0;
  NoteReceived(lcp, p);
  PppState s = ipcp.IPCPCurrentState;
  if (s < PppState::kStopping) return;
  bool stopping = s == PppState::kStopping;
  bool ours = p.identifier == ipcp.restart.request_id;
  PppState& state = ipcp.IPCPCurrentState;
  auto opened = [&] {
    state = PppState::kOpened;
    Log("IPCP Current State = OPENED\n");
    session_up_ = true;
    Log("!!PPP Connect IpConfig!!\n");
  };
  switch (p.code) {
    case code::kConfigureRequest: {
      if (stopping) return;
      if (s == PppState::kOpened) {
        SendIpcpRequest(ipcp, lcp);
        state = CheckIpcpRequest(ipcp, lcp, p) == Reply::kAck ? PppState::kAckSent : PppState::kReqSent;
        return;
      }
      Reply r = CheckIpcpRequest(ipcp, lcp, p);
      if (s == PppState::kReqSent && r == Reply::kAck) state = PppState::kAckSent;
      if (s == PppState::kAckRcvd && r == Reply::kAck) opened();
      if (s == PppState::kAckSent && r == Reply::kReject) state = PppState::kReqSent;
      return;
    }
    case code::kConfigureAck:
      if (stopping || !ours) return;
      if (s == PppState::kReqSent) {
        state = PppState::kAckRcvd;
        ipcp.restart.tries = 0;
      } else if (s == PppState::kAckSent) {
        opened();
      } else {
        SendIpcpRequest(ipcp, lcp);
        state = PppState::kReqSent;
      }
      return;
    case code::kConfigureNak:
      if (stopping || !ours) return;
      if (!AddressOptionsAreSized(p.data)) return Log("IPCP Nak with a malformed option\n");
      ApplyIpcpNak(ipcp, p);
      SendIpcpRequest(ipcp, lcp);
      if (s == PppState::kAckRcvd || s == PppState::kOpened) state = PppState::kReqSent;
      return;
    case code::kConfigureReject:
      if (stopping || !ours) return;
      if (!OptionsAreValid(p.data)) return Log("IPCP Reject with a malformed option\n");
      if (!ApplyIpcpReject(ipcp, p)) {
        state = PppState::kStopped;
        Fail(PppFailure::kIpcp);
        return;
      }
      // Without the rejected DNS options, the request goes out again.
      SendIpcpRequest(ipcp, lcp);
      if (s == PppState::kAckRcvd || s == PppState::kOpened) state = PppState::kReqSent;
      return;
    case code::kTerminateRequest:
      efi::Ignore(LCP_Send_Terminate_Ack(lcp, p));
      if (s == PppState::kOpened || stopping) {
        state = PppState::kStopping;
        ipcp.restart.ticks = kRestartTicks;
        Fail(PppFailure::kIpcp);
      } else if (s == PppState::kAckRcvd || s == PppState::kAckSent) {
        state = PppState::kReqSent;
      }
      return;
    case code::kTerminateAck:
      if (stopping) state = PppState::kStopped;
      if (s == PppState::kAckRcvd) state = PppState::kReqSent;
      if (s == PppState::kOpened) {
        SendIpcpRequest(ipcp, lcp);
        state = PppState::kReqSent;
      }
      return;
    case code::kCodeReject:
      state = PppState::kStopped;
      Fail(PppFailure::kIpcp);
      return;
    default:
      efi::Ignore(LCP_Send_Code_Reject(lcp, p));
      return;
  }
}

}  // namespace update::net::pppoe
