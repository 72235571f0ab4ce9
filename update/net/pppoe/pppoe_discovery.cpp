// Discovery (PADI, PADO, PADR, PADS, PADT): the first suitable offer is taken, and from then on only its
// concentrator is heard.
#include <algorithm>
#include <cstring>

#include "update/net/net_log.h"
#include "update/net/pppoe/ppp_constants.h"

namespace update::net::pppoe {
namespace {

constexpr size_t kHostUniqBytes = 4;

// Host-Uniq carries our counter, least significant byte first.
void HostUniqBytes(uint32_t counter, uint8_t (&out)[kHostUniqBytes]) {
  for (size_t i = 0; i < kHostUniqBytes; i++) out[i] = uint8_t(counter >> (8 * i));
}

bool Equal(std::span<const uint8_t> a, std::span<const uint8_t> b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

const char* ErrorTagName(uint16_t type) {
  switch (type) {
    case tag::kServiceNameError:
      return "Service-Name-Error";
    case tag::kAcSystemError:
      return "AC-System-Error";
    default:
      return "Generic-Error";
  }
}

bool IsErrorTag(uint16_t type) {
  return type == tag::kServiceNameError || type == tag::kAcSystemError || type == tag::kGenericError;
}

}  // namespace

void PppoeClient::StartDiscovery() {
  Log("PPPOE Discovery Phase\n");
  pppoe_state_ = PppoeState::kPadiSent;
  discovery_retries_ = 0;
  SendPadi();
}

void PppoeClient::SendPadi() {
  Log("PPPOE PADI\n");
  FrameBuilder f(kBroadcastMac, peer_address_.own, kEtherTypeDiscovery, Code::kPadi, 0);
  uint8_t uniq[kHostUniqBytes];
  HostUniqBytes(++host_uniq_, uniq);
  f.AddTag(tag::kServiceName, {service_name_, service_name_size_});
  f.AddTag(tag::kHostUniq, uniq);
  std::span<const uint8_t> frame = f.Finish();
  host_.SendFrame(frame);
}

void PppoeClient::SendPadr() {
  Log("PPPOE PADR\n");
  FrameBuilder f(peer_address_.concentrator, peer_address_.own, kEtherTypeDiscovery, Code::kPadr, 0);
  uint8_t uniq[kHostUniqBytes];
  HostUniqBytes(++host_uniq_, uniq);
  // A PADR names exactly one service, even an empty one.
  f.AddTag(tag::kServiceName, {service_name_, service_name_size_});
  f.AddTag(tag::kHostUniq, uniq);
  if (ac_cookie_size_) f.AddTag(tag::kAcCookie, {ac_cookie_, ac_cookie_size_});
  host_.SendFrame(f.Finish());
}

void PppoeClient::SendPadt(uint16_t session_id) {
  Log("PPPOE PADT\n");
  FrameBuilder f(peer_address_.concentrator, peer_address_.own, kEtherTypeDiscovery, Code::kPadt, session_id);
  host_.SendFrame(f.Finish());
}

void PppoeClient::Terminate() {
  Log("PPPOETerminate\n");
  if (pppoe_state_ == PppoeState::kIdle) return Log("PPPOE Current State is IDLE\n");
  if (pppoe_state_ == PppoeState::kSession) SendPadt(peer_address_.session_id);
  pppoe_state_ = PppoeState::kIdle;
  Log("PPPOEState set to IDLE\n");
  memset(ac_cookie_, 0, sizeof ac_cookie_);
  ac_cookie_size_ = 0;
  host_.Terminated();
}

void PppoeClient::TickDiscovery() {
  bool padi = pppoe_state_ == PppoeState::kPadiSent;
  if (!padi && pppoe_state_ != PppoeState::kPadrSent) return;
  if (discovery_retries_ < kDiscoveryResends) {
    discovery_retries_++;
    padi ? SendPadi() : SendPadr();
    return;
  }
  Log(padi ? "PPPOE Debug Message:PADI retries exceeded\n" : "PPPOE Debug Message:PADR retries exceeded\n");
  Fail(PppFailure::kDiscovery);
  Terminate();
}

void PppoeClient::OnDiscovery(const FrameView& v) {
  Log("Receive Discovery Session\n");
  if (!TagsAreValid(v.payload)) return Log("Tags is Invalid\n");
  switch (v.code) {
    case Code::kPado:
      return OnPado(v);
    case Code::kPads:
      return OnPads(v);
    case Code::kPadt:
      return OnPadt(v);
    default:
      Log("PPPOE Debug Message: unkown packet code 0x%x\n", unsigned(v.code));
  }
}

void PppoeClient::OnPado(const FrameView& v) {
  if (v.session_id != 0) return Log("PADO with nonzero session id\n");
  if (v.destination != peer_address_.own) return Log("PADO Destion is broadcast address\n");
  if (pppoe_state_ != PppoeState::kPadiSent) return Log("State Error: %d\n", int(pppoe_state_));
  Log("PPPOE Receive PADO\n");
  bool service_matched = false, has_ac_name = false, has_uniq = false, uniq_matches = false;
  const char* error = nullptr;
  std::span<const uint8_t> cookie, ac_name;
  uint8_t expected_uniq[kHostUniqBytes];
  HostUniqBytes(host_uniq_, expected_uniq);
  TagReader tags(v.payload);
  Tag t;
  while (tags.Next(&t)) {
    switch (t.type) {
      case tag::kServiceName:
        if (service_name_size_ == 0 || Equal(t.value, {service_name_, service_name_size_}))
          service_matched = true;
        break;
      case tag::kAcName:
        has_ac_name = true;
        ac_name = t.value;
        Log("AC-Name: %.*s\n", int(t.value.size()), reinterpret_cast<const char*>(t.value.data()));
        break;
      case tag::kHostUniq:
        if (t.value.size() != kHostUniqBytes)
          return Log("Host-Uniq tag has wrong length: %zx\n", t.value.size());
        has_uniq = true;
        uniq_matches = Equal(t.value, expected_uniq);
        break;
      case tag::kAcCookie:
        cookie = t.value;
        break;
      default:
        if (IsErrorTag(t.type)) error = ErrorTagName(t.type);
    }
  }
  if (!has_uniq) return Log("HaveHostUniq = 0\n");
  if (!has_ac_name) return Log("ACName == NULL\n");
  if (error) return Log("ERROR Type %s\n", error);
  if (!uniq_matches) return Log("HostUniq differs from PPPOEHostUniq = %x\n", host_uniq_);
  if (!service_matched) return Log("CheckPassFlag = 0\n");
  if (cookie.size() > sizeof ac_cookie_) return Log("AC-Cookie too long\n");
  if (!cookie.empty()) memcpy(ac_cookie_, cookie.data(), cookie.size());
  ac_cookie_size_ = cookie.size();
  peer_address_.concentrator = v.source;
  pppoe_state_ = PppoeState::kPadrSent;
  // Only an offer that was taken restarts the count: a server that keeps sending bad offers still ends.
  discovery_retries_ = 0;
  host_.OfferTaken(ac_name, cookie);
  SendPadr();
}

void PppoeClient::OnPads(const FrameView& v) {
  if (v.destination != peer_address_.own) return Log("PADS Destion is broadcast address\n");
  if (v.source != peer_address_.concentrator) return Log("PADS not from the chosen concentrator\n");
  if (pppoe_state_ != PppoeState::kPadrSent) return Log("State Error: %d\n", int(pppoe_state_));
  Log("PPPOE Receive PADS\n");
  bool has_service = false, has_uniq = false, uniq_matches = false, service_matches = false;
  const char* error = nullptr;
  uint8_t expected_uniq[kHostUniqBytes];
  HostUniqBytes(host_uniq_, expected_uniq);
  TagReader tags(v.payload);
  Tag t;
  while (tags.Next(&t)) {
    if (t.type == tag::kServiceName) {
      if (has_service) Log("more than one service name received\n");
      has_service = true;
      service_matches = service_name_size_ == 0 || Equal(t.value, {service_name_, service_name_size_});
    } else if (t.type == tag::kHostUniq) {
      if (t.value.size() != kHostUniqBytes)
        return Log("Host-Uniq tag has wrong length: %zu\n", t.value.size());
      has_uniq = true;
      uniq_matches = Equal(t.value, expected_uniq);
    } else if (IsErrorTag(t.type)) {
      error = ErrorTagName(t.type);
    }
  }
  if (!has_uniq || !has_service) return;
  if (!uniq_matches) return Log("wrong Host-Uniq\n");
  if (error) return Log("ErrorType: %s\n", error);
  // Session id 0 names no session.
  if (v.session_id == 0) return Log("PADS with 0 session id\n");
  if (!service_matches) {
    Log("PADS for another service\n");
    SendPadt(v.session_id);
    Fail(PppFailure::kDiscovery);
    Terminate();
    return;
  }
  peer_address_.session_id = v.session_id;
  pppoe_state_ = PppoeState::kSession;
  discovery_retries_ = 0;
  host_.EnterSessionStage();
  // The link is up: LCP negotiates first, and our first Configure-Request finds it in Req-Sent.
  ppp_.link_up = 1;
  ppp_.phase = PppPhase::kLcp;
  if (LCPService* lcp = Lcp()) lcp->LCPCurrentState = PppState::kReqSent;
}

void PppoeClient::OnPadt(const FrameView& v) {
  if (v.destination != peer_address_.own) return Log("PADT Destion is broadcast address\n");
  if (v.source != peer_address_.concentrator) return Log("PADT not from the chosen concentrator\n");
  if (v.session_id == 0) return Log("PADT with 0 session id\n");
  if (pppoe_state_ != PppoeState::kSession) return Log("State Error: %d\n", int(pppoe_state_));
  Log("PPPOEReceivePADT\n");
  if (v.session_id != peer_address_.session_id) return;
  pppoe_state_ = PppoeState::kTerminated;
  Fail(PppFailure::kDiscovery);
}

}  // namespace update::net::pppoe
