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
  ipcp_ = {};
  ipcp_.state = PppState::kReqSent;
  SendIpcpRequest();
}

bool PppoeClient::SendIpcpRequest() {
  Log("NCP_IP_Send_Config_Req\n");
  uint8_t options[3 * kAddressOptionBytes];
  size_t n = 0;
  auto add = [&](uint8_t type, const efi::Ipv4Address& a) {
    options[n] = type, options[n + 1] = kAddressOptionBytes;
    memcpy(options + n + 2, a.addr, kAddressBytes);
    n += kAddressOptionBytes;
  };
  add(ipcp_option::kIpAddress, result_.own);
  if (ask_primary_dns_) add(ipcp_option::kPrimaryDnsAddress, result_.primary_dns);
  if (ask_secondary_dns_) add(ipcp_option::kSecondaryDnsAddress, result_.secondary_dns);
  ipcp_.request_id = NextIdentifier();
  ipcp_.tries++;
  ipcp_.restart_ticks = kRestartTicks;
  return SendPpp(protocol::kIpcp, code::kConfigureRequest, ipcp_.request_id, {options, n});
}

PppoeClient::Reply PppoeClient::CheckIpcpRequest(const PppPacket& p) {
  Log("NCP_Configure_Req_Check\n");
  if (!AddressOptionsAreSized(p.data)) return Log("IPCP request with a malformed option\n"), Reply::kDropped;
  OptionBuffer reject;
  // What the request carries counts only once it is acknowledged.
  SessionResult learned = result_;
  OptionReader options(p.data);
  Option o;
  while (options.Next(&o)) {
    if (!IsAddressOption(o.type)) {
      reject.Add(o.whole);  // cannot overflow: the options came in a smaller packet
      continue;
    }
    efi::Ipv4Address a = ToAddress(o.value);
    if (o.type == ipcp_option::kIpAddress) {
      LogAddress("NCP_IP_ADDRESS", a);
      if (IsZero(a)) continue;
      learned.peer = a;
      if (!address_from_nak_) learned.own = a;
    } else if (IsZero(a)) {
      reject.Add(o.whole);
    } else {
      LogAddress(
          o.type == ipcp_option::kPrimaryDnsAddress ? "NCP_PRIMARY_DNS_ADDRESS" : "NCP_SECONDARY_DNS_ADDRESS",
          a);
      (o.type == ipcp_option::kPrimaryDnsAddress ? learned.primary_dns : learned.secondary_dns) = a;
    }
  }
  if (!reject.empty()) {
    SendPpp(protocol::kIpcp, code::kConfigureReject, p.identifier, reject.bytes());
    return Reply::kReject;
  }
  SendPpp(protocol::kIpcp, code::kConfigureAck, p.identifier, p.data);
  result_ = learned;
  return Reply::kAck;
}

void PppoeClient::ApplyIpcpNak(const PppPacket& p) {
  OptionReader options(p.data);
  Option o;
  while (options.Next(&o)) {
    if (!IsAddressOption(o.type)) continue;
    efi::Ipv4Address a = ToAddress(o.value);
    if (o.type == ipcp_option::kIpAddress) {
      if (IsZero(a)) continue;
      result_.own = a;
      address_from_nak_ = true;
    } else {
      (o.type == ipcp_option::kPrimaryDnsAddress ? result_.primary_dns : result_.secondary_dns) = a;
    }
  }
}

// False when the peer rejected the IP-Address option: the address cannot be negotiated.
bool PppoeClient::ApplyIpcpReject(const PppPacket& p) {
  Log("NCP_IP_Configure_Reject_Check\n");
  OptionReader options(p.data);
  Option o;
  bool address_ok = true;
  while (options.Next(&o)) {
    if (o.type == ipcp_option::kIpAddress) address_ok = false;
    if (o.type == ipcp_option::kPrimaryDnsAddress) ask_primary_dns_ = false;
    if (o.type == ipcp_option::kSecondaryDnsAddress) ask_secondary_dns_ = false;
  }
  return address_ok;
}

void PppoeClient::OnIpcp(const PppPacket& p) {
  Log("PPP NCP IP Interpret\n");
  if (lcp_.state != PppState::kOpened) return;
  PppState s = ipcp_.state;
  if (s < PppState::kStopping) return;
  bool stopping = s == PppState::kStopping;
  bool ours = p.identifier == ipcp_.request_id;
  auto opened = [&] {
    ipcp_.state = PppState::kOpened;
    Log("IPCP Current State = OPENED\n");
    session_up_ = true;
    Log("!!PPP Connect IpConfig!!\n");
  };
  switch (p.code) {
    case code::kConfigureRequest: {
      if (stopping) return;
      if (s == PppState::kOpened) {
        SendIpcpRequest();
        ipcp_.state = CheckIpcpRequest(p) == Reply::kAck ? PppState::kAckSent : PppState::kReqSent;
        return;
      }
      Reply r = CheckIpcpRequest(p);
      if (s == PppState::kReqSent && r == Reply::kAck) ipcp_.state = PppState::kAckSent;
      if (s == PppState::kAckRcvd && r == Reply::kAck) opened();
      if (s == PppState::kAckSent && r == Reply::kReject) ipcp_.state = PppState::kReqSent;
      return;
    }
    case code::kConfigureAck:
      if (stopping || !ours) return;
      if (s == PppState::kReqSent) {
        ipcp_.state = PppState::kAckRcvd;
        ipcp_.tries = 0;
      } else if (s == PppState::kAckSent) {
        opened();
      } else {
        SendIpcpRequest();
        ipcp_.state = PppState::kReqSent;
      }
      return;
    case code::kConfigureNak:
      if (stopping || !ours) return;
      if (!AddressOptionsAreSized(p.data)) return Log("IPCP Nak with a malformed option\n");
      ApplyIpcpNak(p);
      SendIpcpRequest();
      if (s == PppState::kAckRcvd || s == PppState::kOpened) ipcp_.state = PppState::kReqSent;
      return;
    case code::kConfigureReject:
      if (stopping || !ours) return;
      if (!OptionsAreValid(p.data)) return Log("IPCP Reject with a malformed option\n");
      if (!ApplyIpcpReject(p)) {
        ipcp_.state = PppState::kStopped;
        Fail(PppFailure::kIpcp);
        return;
      }
      // Without the rejected DNS options, the request goes out again.
      SendIpcpRequest();
      if (s == PppState::kAckRcvd || s == PppState::kOpened) ipcp_.state = PppState::kReqSent;
      return;
    case code::kTerminateRequest:
      SendPpp(protocol::kIpcp, code::kTerminateAck, p.identifier, p.data);
      if (s == PppState::kOpened || stopping) {
        ipcp_.state = PppState::kStopping;
        ipcp_.restart_ticks = kRestartTicks;
        Fail(PppFailure::kIpcp);
      } else if (s == PppState::kAckRcvd || s == PppState::kAckSent) {
        ipcp_.state = PppState::kReqSent;
      }
      return;
    case code::kTerminateAck:
      if (stopping) ipcp_.state = PppState::kStopped;
      if (s == PppState::kAckRcvd) ipcp_.state = PppState::kReqSent;
      if (s == PppState::kOpened) {
        SendIpcpRequest();
        ipcp_.state = PppState::kReqSent;
      }
      return;
    case code::kCodeReject:
      ipcp_.state = PppState::kStopped;
      Fail(PppFailure::kIpcp);
      return;
    default:
      SendCodeReject(protocol::kIpcp, p);
      return;
  }
}

}  // namespace update::net::pppoe
