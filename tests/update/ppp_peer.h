// A scripted access concentrator and PPP server for the PPPoE client: it answers discovery, negotiates LCP,
// authenticates by PAP or CHAP-MD5 and assigns an address by IPCP, each step bent by its behaviour table.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "update/net/pppoe/pppoe_client.h"

namespace ppp_test {

using Bytes = std::vector<uint8_t>;
using update::net::pppoe::MacAddress;

inline constexpr MacAddress kClientMac = {0x52, 0x54, 0x00, 0x12, 0x34, 0x56};
inline constexpr MacAddress kServerMac = {0x02, 0xAC, 0x00, 0x00, 0x00, 0x01};
inline constexpr MacAddress kStrangerMac = {0x02, 0xBA, 0xD0, 0x00, 0x00, 0x02};
inline constexpr uint16_t kSessionId = 0x1234;
inline const char kPassword[] = "s3cr3t-pass";

enum class Auth { kNone, kPap, kChap, kChapMsFirst };

struct Behaviour {
  bool answers_discovery = true;
  Auth auth = Auth::kPap;
  std::string password = kPassword;  // what the server accepts
  bool loses_first_lcp_request = false;
  bool loses_first_pap_request = false;
  bool loses_first_ipcp_request = false;
  bool rejects_magic_and_mru = false;
  bool rejects_secondary_dns = false;
  bool rejects_ip_address = false;
  bool silent_after_pads = false;
  bool sends_hostile_echo = false;
  bool sends_padt_after_lcp = false;
  bool offers_from_stranger_first = false;  // a second concentrator answers too, and sends a PADS of its own
};

class ScriptedPeer final : public update::net::pppoe::PppoeHost {
 public:
  explicit ScriptedPeer(const Behaviour& b) : b_(b) {}
  void Attach(update::net::pppoe::PppoeClient* client) {
    deliver_ = [client](std::span<const uint8_t> f) { client->OnFrame(f); };
  }
  // Frames for the client go here instead (a fake network card's receive queue).
  void DeliverTo(std::function<void(std::span<const uint8_t>)> deliver) { deliver_ = std::move(deliver); }

  void SendFrame(std::span<const uint8_t> frame) override {
    from_client_.emplace_back(frame.begin(), frame.end());
  }
  uint32_t TimeValue() override { return 0x0BADC0DE + clock_++; }
  void EnterSessionStage() override { entered_session_ = true; }

  // Hands every frame the client sent to the server script; the script's answers go straight back.
  void Pump();
  // A fresh server with `b`, for the next session; frames still go where they went.
  void Restart(const Behaviour& b) {
    auto deliver = std::move(deliver_);
    *this = ScriptedPeer(b);
    deliver_ = std::move(deliver);
  }

  int padi_count = 0, lcp_requests = 0, pap_requests = 0, ipcp_requests = 0, echo_replies = 0;
  std::vector<Bytes> echo_reply_packets;
  std::vector<Bytes> all_sent;  // every frame the client sent

 private:
  void OnDiscovery(const Bytes& f);
  void OnSession(const Bytes& f);
  void SendDiscovery(const MacAddress& from, uint8_t code, uint16_t session, const Bytes& tags);
  void SendPpp(uint16_t protocol, uint8_t code, uint8_t id, const Bytes& data);
  void SendLcpRequest();
  void LcpMaybeUp();

  Behaviour b_;
  std::function<void(std::span<const uint8_t>)> deliver_;
  std::deque<Bytes> from_client_;
  uint32_t clock_ = 0;
  bool entered_session_ = false;
  bool lcp_sent_ = false, our_request_acked_ = false, their_request_acked_ = false, lcp_up_ = false;
  bool chap_md5_ = false;
  uint8_t challenge_id_ = 7;
  Bytes challenge_;
  bool ipcp_started_ = false;
};

}  // namespace ppp_test
