#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/update/log_capture.h"
#include "tests/update/ppp_peer.h"
#include "update/net/pppoe/md5.h"

namespace {

using namespace ppp_test;
using update::net::pppoe::AuthChoice;
using update::net::pppoe::Login;
using update::net::pppoe::PppFailure;
using update::net::pppoe::PppoeClient;
using update::net::pppoe::PppoeState;
using update::net::pppoe::PppState;

Login MakeLogin(const char* name, const char* password) {
  Login l{};
  strncpy(l.name, name, sizeof l.name - 1);
  strncpy(l.password, password, sizeof l.password - 1);
  return l;
}

const uint8_t kBios[] = {'B', 'I', 'O', 'S'};

struct Outcome {
  PppFailure failure;
  bool up;
  update::net::pppoe::SessionResult result;
  uint32_t ticks;
};

// Discovery, then the session, each pumped with ticks until an outcome latches or a bound passes.
Outcome Connect(ScriptedPeer& peer, PppoeClient& client) {
  peer.Attach(&client);
  client.StartDiscovery();
  uint32_t ticks = 0;
  for (; ticks < 100 && client.pppoe_state() != PppoeState::kSession && client.failure() == PppFailure::kNone;
       ticks++) {
    peer.Pump();
    if (client.pppoe_state() != PppoeState::kSession) client.OnTick();
  }
  if (client.StartSession()) {
    for (; ticks < 1000 && !client.session_up() && client.failure() == PppFailure::kNone; ticks++) {
      peer.Pump();
      client.OnTick();
    }
  }
  peer.Pump();
  return {client.failure(), client.session_up(), client.result(), ticks};
}

TEST(Pppoe, PadiBytes) {
  Behaviour b{.answers_discovery = false};
  ScriptedPeer peer(b);
  PppoeClient client(peer, kClientMac, kBios, MakeLogin("user", kPassword));
  peer.Attach(&client);
  client.StartDiscovery();
  peer.Pump();
  ASSERT_EQ(peer.all_sent.size(), 1u);
  Bytes expected = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x52, 0x54, 0x00, 0x12, 0x34, 0x56,
                    0x88, 0x63, 0x11, 0x09, 0x00, 0x00, 0x00, 0x10, 0x01, 0x01, 0x00, 0x04,
                    'B',  'I',  'O',  'S',  0x01, 0x03, 0x00, 0x04, 0x01, 0x00, 0x00, 0x00};
  EXPECT_EQ(peer.all_sent[0], expected);
}

TEST(Pppoe, ServerBehaviours) {
  struct Case {
    const char* what;
    Behaviour behaviour;
    const char* password;
    PppFailure failure;
    const char* own;  // expected address when the session comes up
  } cases[] = {
      {"good PAP", {.auth = Auth::kPap}, kPassword, PppFailure::kNone, "10.0.0.20"},
      {"good CHAP", {.auth = Auth::kChap}, kPassword, PppFailure::kNone, "10.0.0.20"},
      {"CHAP with another algorithm first",
       {.auth = Auth::kChapMsFirst},
       kPassword,
       PppFailure::kNone,
       "10.0.0.20"},
      {"no authentication", {.auth = Auth::kNone}, kPassword, PppFailure::kNone, "10.0.0.20"},
      {"wrong PAP password", {.auth = Auth::kPap}, "wrong", PppFailure::kPap, nullptr},
      {"wrong CHAP password", {.auth = Auth::kChap}, "wrong", PppFailure::kChap, nullptr},
      {"silent server", {.answers_discovery = false}, kPassword, PppFailure::kDiscovery, nullptr},
      {"silent after PADS", {.silent_after_pads = true}, kPassword, PppFailure::kLcp, nullptr},
      {"first LCP request lost",
       {.loses_first_lcp_request = true},
       kPassword,
       PppFailure::kNone,
       "10.0.0.20"},
      {"first PAP request lost",
       {.loses_first_pap_request = true},
       kPassword,
       PppFailure::kNone,
       "10.0.0.20"},
      {"first IPCP request lost",
       {.loses_first_ipcp_request = true},
       kPassword,
       PppFailure::kNone,
       "10.0.0.20"},
      {"rejects MRU and magic", {.rejects_magic_and_mru = true}, kPassword, PppFailure::kNone, "10.0.0.20"},
      {"rejects secondary DNS", {.rejects_secondary_dns = true}, kPassword, PppFailure::kNone, "10.0.0.20"},
      {"rejects the IP address", {.rejects_ip_address = true}, kPassword, PppFailure::kIpcp, nullptr},
      {"hostile echo", {.sends_hostile_echo = true}, kPassword, PppFailure::kNone, "10.0.0.20"},
      {"PADT during LCP", {.sends_padt_after_lcp = true}, kPassword, PppFailure::kDiscovery, nullptr},
      {"a second concentrator",
       {.offers_from_stranger_first = true},
       kPassword,
       PppFailure::kNone,
       "10.0.0.20"},
  };
  for (const Case& c : cases) {
    ScriptedPeer peer(c.behaviour);
    PppoeClient client(peer, kClientMac, kBios, MakeLogin("user", c.password));
    Outcome run = Connect(peer, client);
    EXPECT_EQ(run.failure, c.failure) << c.what;
    EXPECT_EQ(run.up, c.own != nullptr) << c.what;
    EXPECT_LT(run.ticks, 1000u) << c.what << ": no outcome";
    if (!c.own) continue;
    char own[16];
    snprintf(own, sizeof own, "%d.%d.%d.%d", run.result.own.addr[0], run.result.own.addr[1],
             run.result.own.addr[2], run.result.own.addr[3]);
    EXPECT_STREQ(own, c.own) << c.what;
    EXPECT_EQ(run.result.primary_dns.addr[3], 53) << c.what;
    EXPECT_EQ(run.result.session_id, kSessionId) << c.what;
    EXPECT_EQ(run.result.concentrator_mac, kServerMac) << c.what;
  }
}

TEST(Pppoe, SilentServerEndsDiscoveryAfterFiveResends) {
  ScriptedPeer peer({.answers_discovery = false});
  PppoeClient client(peer, kClientMac, kBios, MakeLogin("user", kPassword));
  Outcome run = Connect(peer, client);
  EXPECT_EQ(run.failure, PppFailure::kDiscovery);
  EXPECT_EQ(peer.padi_count, 6);
  EXPECT_EQ(run.ticks, 6u);
  EXPECT_EQ(client.pppoe_state(), PppoeState::kIdle);
}

TEST(Pppoe, SilentPppPeerGetsTenRequestsThreeSecondsApart) {
  ScriptedPeer peer({.silent_after_pads = true});
  PppoeClient client(peer, kClientMac, kBios, MakeLogin("user", kPassword));
  Outcome run = Connect(peer, client);
  EXPECT_EQ(run.failure, PppFailure::kLcp);
  EXPECT_EQ(peer.lcp_requests, 10);
}

TEST(Pppoe, HostileEchoIsDroppedAndTheGoodOneAnsweredWithOurMagic) {
  ScriptedPeer peer({.sends_hostile_echo = true});
  PppoeClient client(peer, kClientMac, kBios, MakeLogin("user", kPassword));
  ASSERT_TRUE(Connect(peer, client).up);
  ASSERT_EQ(peer.echo_replies, 1);
  const Bytes& reply = peer.echo_reply_packets[0];
  ASSERT_EQ(reply.size(), 12u);
  EXPECT_EQ(reply[1], 0x51);
  EXPECT_EQ(Bytes(reply.end() - 4, reply.end()), (Bytes{'p', 'i', 'n', 'g'}));
  // Our magic number: the one our Configure-Request carried.
  const Bytes* request = nullptr;
  for (const Bytes& f : peer.all_sent)
    if (f[12] == 0x88 && f[13] == 0x64 && f[20] == 0xC0 && f[21] == 0x21 && f[22] == 1) request = &f;
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(Bytes(reply.begin() + 4, reply.begin() + 8), Bytes(request->begin() + 32, request->begin() + 36));
}

TEST(Pppoe, PasswordNeverLoggedAndOnlyInTheAuthenticateRequest) {
  for (Auth auth : {Auth::kPap, Auth::kChap}) {
    test_log::Clear();
    ScriptedPeer peer({.auth = auth});
    PppoeClient client(peer, kClientMac, kBios, MakeLogin("user", kPassword));
    ASSERT_TRUE(Connect(peer, client).up);
    client.Stop();
    peer.Pump();
    const std::string& log = test_log::Text();
    std::string hex, spaced;
    for (const char* p = kPassword; *p; p++) {
      char h[4];
      snprintf(h, sizeof h, "%02x", uint8_t(*p));
      hex += h, spaced += h, spaced += ' ';
    }
    EXPECT_EQ(log.find(kPassword), std::string::npos);
    EXPECT_EQ(log.find(hex), std::string::npos);
    EXPECT_EQ(log.find(spaced), std::string::npos);
    EXPECT_NE(log.find("user"), std::string::npos);
    int carrying = 0;
    for (const Bytes& f : peer.all_sent)
      if (std::search(f.begin(), f.end(), kPassword, kPassword + strlen(kPassword)) != f.end()) carrying++;
    EXPECT_EQ(carrying, auth == Auth::kPap ? 1 : 0);
    // Stop sent a PADT for the session.
    EXPECT_EQ(peer.all_sent.back()[15], 0xA7);
  }
}

// Hostile frames delivered once the session is entered; none may be answered with bytes from outside it,
// change the state, or read past the frame.
TEST(Pppoe, MalformedSessionFramesAreDropped) {
  auto frame = [](std::initializer_list<uint8_t> ppp, MacAddress from = kServerMac,
                  uint16_t session = kSessionId, int length = -1) {
    Bytes f(kClientMac.begin(), kClientMac.end());
    f.insert(f.end(), from.begin(), from.end());
    f.insert(f.end(), {0x88, 0x64, 0x11, 0x00, uint8_t(session >> 8), uint8_t(session)});
    uint16_t n = length < 0 ? uint16_t(ppp.size()) : uint16_t(length);
    f.insert(f.end(), {uint8_t(n >> 8), uint8_t(n)});
    f.insert(f.end(), ppp);
    return f;
  };
  struct Case {
    const char* what;
    Bytes frame;
  } cases[] = {
      {"payload length past the frame", frame({0xC0, 0x21, 1, 1, 0, 4}, kServerMac, kSessionId, 200)},
      {"another session", frame({0xC0, 0x21, 9, 1, 0, 8, 1, 2, 3, 4}, kServerMac, 0x4321)},
      {"another concentrator", frame({0xC0, 0x21, 9, 1, 0, 8, 1, 2, 3, 4}, kStrangerMac)},
      {"PPP length below 4", frame({0xC0, 0x21, 9, 1, 0, 2})},
      {"PPP length past the payload", frame({0xC0, 0x21, 1, 1, 0x40, 0})},
      {"echo without a magic number", frame({0xC0, 0x21, 9, 1, 0, 6, 1, 2})},
      {"option of length 0", frame({0xC0, 0x21, 1, 1, 0, 8, 1, 0, 5, 0xD4})},
      {"option past the packet", frame({0xC0, 0x21, 1, 1, 0, 8, 5, 6, 1, 2})},
      {"MRU option of 3 bytes", frame({0xC0, 0x21, 1, 1, 0, 7, 1, 3, 5})},
      {"authentication option of 2 bytes", frame({0xC0, 0x21, 1, 1, 0, 6, 3, 2})},
      {"only a protocol byte", frame({0xC0})},
      {"empty payload", frame({})},
  };
  for (const Case& c : cases) {
    ScriptedPeer peer({.silent_after_pads = true});
    PppoeClient client(peer, kClientMac, kBios, MakeLogin("user", kPassword));
    peer.Attach(&client);
    client.StartDiscovery();
    for (int i = 0; i < 3; i++) peer.Pump();
    ASSERT_EQ(client.pppoe_state(), PppoeState::kSession) << c.what;
    size_t sent = peer.all_sent.size();
    client.OnFrame(c.frame);
    peer.Pump();
    EXPECT_EQ(peer.all_sent.size(), sent) << c.what << ": answered";
    EXPECT_EQ(client.lcp_state(), PppState::kReqSent) << c.what;
    EXPECT_EQ(client.failure(), PppFailure::kNone) << c.what;
  }
}

TEST(Pppoe, RejectsAreCutToWhatThePeerTakes) {
  ScriptedPeer peer({.silent_after_pads = true});
  PppoeClient client(peer, kClientMac, kBios, MakeLogin("user", kPassword));
  peer.Attach(&client);
  client.StartDiscovery();
  for (int i = 0; i < 3; i++) peer.Pump();
  // An unknown LCP code with a full-size packet: the Code-Reject must still fit one frame.
  Bytes f(kClientMac.begin(), kClientMac.end());
  f.insert(f.end(), kServerMac.begin(), kServerMac.end());
  f.insert(f.end(), {0x88, 0x64, 0x11, 0x00, kSessionId >> 8, kSessionId & 0xFF, 0x05, 0xD4, 0xC0, 0x21, 0x33,
                     1, 0x05, 0xD2});
  f.resize(20 + 1492, 0xEE);
  client.OnFrame(f);
  peer.Pump();
  const Bytes& reply = peer.all_sent.back();
  EXPECT_EQ(reply[22], 7);  // Code-Reject
  EXPECT_LE(reply.size(), 20u + 1492u);
  EXPECT_EQ(reply[26], 0x33);
}

TEST(Md5, RfcVectors) {
  struct Case {
    const char* input;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Case& c : cases) {
    update::net::Md5 md5;
    md5.Update({reinterpret_cast<const uint8_t*>(c.input), strlen(c.input)});
    uint8_t d[16];
    md5.Final(d);
    char hex[33];
    for (int i = 0; i < 16; i++) snprintf(hex + 2 * i, 3, "%02x", d[i]);
    EXPECT_STREQ(hex, c.digest) << c.input;
  }
}

}  // namespace

namespace {

// Outcomes that come at the wrong time change nothing.
TEST(Pppoe, LateOutcomesAndAddressesDoNotUndoTheSession) {
  for (Auth auth : {Auth::kPap, Auth::kChap}) {
    ScriptedPeer peer({.auth = auth});
    PppoeClient client(peer, kClientMac, kBios, MakeLogin("user", kPassword));
    ASSERT_TRUE(Connect(peer, client).up);
    auto send = [&](std::initializer_list<uint8_t> ppp) {
      Bytes f(kClientMac.begin(), kClientMac.end());
      f.insert(f.end(), kServerMac.begin(), kServerMac.end());
      f.insert(f.end(), {0x88, 0x64, 0x11, 0x00, kSessionId >> 8, kSessionId & 0xFF, 0, uint8_t(ppp.size())});
      f.insert(f.end(), ppp);
      client.OnFrame(f);
      peer.Pump();
    };
    send({0xC0, 0x23, 2, 9, 0, 5, 0});           // a PAP Ack nobody waits for
    send({0xC2, 0x23, 1, 8, 0, 8, 3, 1, 2, 3});  // a CHAP re-challenge
    send({0xC2, 0x23, 3, 8, 0, 4});              // and its Success
    send({0xC2, 0x23, 4, 8, 0, 4});              // or a Failure
    EXPECT_EQ(client.failure(), PppFailure::kNone);
    EXPECT_EQ(client.ipcp_state(), PppState::kOpened);
    // The peer's own address in a later request never replaces the one its Nak gave us.
    send({0x80, 0x21, 1, 0x62, 0, 10, 3, 6, 10, 0, 0, 1});
    EXPECT_EQ(client.result().own.addr[3], 20);
  }
}

}  // namespace

namespace {

// One peer packet in, the client's answer out, as PPP bytes (protocol, code, identifier, length, data).
class Exchange {
 public:
  Exchange()
      : peer_({.silent_after_pads = true}), client_(peer_, kClientMac, kBios, MakeLogin("user", kPassword)) {
    peer_.Attach(&client_);
    client_.StartDiscovery();
    for (int i = 0; i < 3; i++) peer_.Pump();
  }
  PppoeClient& client() { return client_; }
  // The PPP bytes of every frame the client sent in answer.
  std::vector<Bytes> Send(const Bytes& ppp) {
    Bytes f(kClientMac.begin(), kClientMac.end());
    f.insert(f.end(), kServerMac.begin(), kServerMac.end());
    f.insert(f.end(), {0x88, 0x64, 0x11, 0x00, kSessionId >> 8, kSessionId & 0xFF, uint8_t(ppp.size() >> 8),
                       uint8_t(ppp.size())});
    f.insert(f.end(), ppp.begin(), ppp.end());
    Drain();
    client_.OnFrame(f);
    return Drain();
  }
  // What the client sent since the last call.
  std::vector<Bytes> Drain() {
    peer_.Pump();
    std::vector<Bytes> out;
    for (; seen_ < peer_.all_sent.size(); seen_++) {
      const Bytes& s = peer_.all_sent[seen_];
      out.emplace_back(s.begin() + 20, s.begin() + 20 + (s[18] << 8 | s[19]));
    }
    return out;
  }

 private:
  ScriptedPeer peer_;
  PppoeClient client_;
  size_t seen_ = 0;
};

TEST(Ppp, AnswersToPeerRequests) {
  struct Case {
    const char* what;
    Bytes request;
    Bytes answer;
    PppState lcp;
  } cases[] = {
      {"acceptable: acked unchanged",
       {0xC0, 0x21, 1, 5, 0, 18, 1, 4, 5, 0xD4, 3, 4, 0xC0, 0x23, 5, 6, 1, 2, 3, 4},
       {0xC0, 0x21, 2, 5, 0, 18, 1, 4, 5, 0xD4, 3, 4, 0xC0, 0x23, 5, 6, 1, 2, 3, 4},
       PppState::kAckSent},
      {"unknown authentication: PAP proposed",
       {0xC0, 0x21, 1, 6, 0, 8, 3, 4, 0xC2, 0x27},
       {0xC0, 0x21, 3, 6, 0, 8, 3, 4, 0xC0, 0x23},
       PppState::kReqSent},
      {"CHAP with MS algorithm: MD5 asked",
       {0xC0, 0x21, 1, 7, 0, 9, 3, 5, 0xC2, 0x23, 0x81},
       {0xC0, 0x21, 3, 7, 0, 9, 3, 5, 0xC2, 0x23, 5},
       PppState::kReqSent},
      {"unknown option and bad authentication: the Nak only",
       {0xC0, 0x21, 1, 8, 0, 12, 13, 4, 0, 0, 3, 4, 0xC2, 0x27},
       {0xC0, 0x21, 3, 8, 0, 8, 3, 4, 0xC0, 0x23},
       PppState::kReqSent},
      {"quality protocol: rejected",
       {0xC0, 0x21, 1, 9, 0, 12, 4, 8, 0xC0, 0x25, 0, 0, 0, 1},
       {0xC0, 0x21, 4, 9, 0, 12, 4, 8, 0xC0, 0x25, 0, 0, 0, 1},
       PppState::kReqSent},
      {"unknown code: Code-Reject",
       {0xC0, 0x21, 0x20, 3, 0, 5, 0xAB},
       {0xC0, 0x21, 7, 1, 0, 9, 0x20, 3, 0, 5, 0xAB},
       PppState::kReqSent},
      {"echo",
       {0xC0, 0x21, 9, 4, 0, 10, 9, 9, 9, 9, 'h', 'i'},
       {0xC0, 0x21, 10, 4, 0, 10, 0x0B, 0xAD, 0xC0, 0xDE, 'h', 'i'},
       PppState::kReqSent},
      {"terminate: acked with its data",
       {0xC0, 0x21, 5, 0x33, 0, 6, 'b', 'y'},
       {0xC0, 0x21, 6, 0x33, 0, 6, 'b', 'y'},
       PppState::kReqSent},
      {"unknown protocol before LCP opens: nothing", {0x00, 0x57, 1, 1, 0, 4}, {}, PppState::kReqSent},
      {"IP: nothing", {0x00, 0x21, 0x45, 0, 0, 20}, {}, PppState::kReqSent},
      {"IPCP before LCP opens: nothing",
       {0x80, 0x21, 1, 1, 0, 10, 3, 6, 10, 0, 0, 1},
       {},
       PppState::kReqSent},
  };
  for (const Case& c : cases) {
    Exchange x;
    std::vector<Bytes> answers = x.Send(c.request);
    if (c.answer.empty()) {
      EXPECT_TRUE(answers.empty()) << c.what;
    } else {
      ASSERT_EQ(answers.size(), 1u) << c.what;
      EXPECT_EQ(answers[0], c.answer) << c.what;
    }
    EXPECT_EQ(x.client().lcp_state(), c.lcp) << c.what;
  }
}

// With LCP open (and no authentication asked), IPCP requests of the peer and its Nak of ours.
TEST(Ppp, IpcpAnswersAndOurFollowingRequests) {
  Exchange x;
  x.Send({0xC0, 0x21, 1, 1, 0, 4});  // the peer asks for nothing: Ack
  ASSERT_TRUE(x.client().StartSession());
  ASSERT_EQ(x.Drain().size(), 1u);  // our LCP request
  std::vector<Bytes> sent = x.Send({0xC0, 0x21, 2, 1, 0, 14, 1, 4, 5, 0xD4, 5, 6, 0x0B, 0xAD, 0xC0, 0xDE});
  ASSERT_EQ(x.client().lcp_state(), PppState::kOpened);
  ASSERT_EQ(sent.size(), 1u);  // no authentication: our IPCP request at once
  EXPECT_EQ(sent[0],
            (Bytes{0x80, 0x21, 1, 2, 0, 22, 3, 6, 0, 0, 0, 0, 129, 6, 0, 0, 0, 0, 131, 6, 0, 0, 0, 0}));
  // An IP-Compression option is rejected whole.
  EXPECT_EQ(x.Send({0x80, 0x21, 1, 0x70, 0, 16, 2, 6, 0, 0x2D, 0x0F, 1, 3, 6, 10, 0, 0, 1}),
            (std::vector<Bytes>{{0x80, 0x21, 4, 0x70, 0, 10, 2, 6, 0, 0x2D, 0x0F, 1}}));
  // A 2-byte address option spoils the packet: no answer at all.
  EXPECT_TRUE(x.Send({0x80, 0x21, 1, 0x71, 0, 6, 3, 2}).empty());
  // Our request rejected for the secondary DNS: the next one goes without it.
  EXPECT_EQ(x.Send({0x80, 0x21, 4, 2, 0, 10, 131, 6, 0, 0, 0, 0}),
            (std::vector<Bytes>{{0x80, 0x21, 1, 3, 0, 16, 3, 6, 0, 0, 0, 0, 129, 6, 0, 0, 0, 0}}));
  // The Nak's address and DNS server are proposed next.
  EXPECT_EQ(x.Send({0x80, 0x21, 3, 3, 0, 16, 3, 6, 10, 0, 0, 20, 129, 6, 10, 0, 0, 53}),
            (std::vector<Bytes>{{0x80, 0x21, 1, 4, 0, 16, 3, 6, 10, 0, 0, 20, 129, 6, 10, 0, 0, 53}}));
  // An unknown protocol once LCP is open: Protocol-Reject with the protocol and the packet.
  EXPECT_EQ(x.Send({0x00, 0x57, 1, 1, 0, 4}),
            (std::vector<Bytes>{{0xC0, 0x21, 8, 5, 0, 10, 0x00, 0x57, 1, 1, 0, 4}}));
  EXPECT_FALSE(x.client().session_up());
  x.Send({0x80, 0x21, 1, 0x72, 0, 10, 3, 6, 10, 0, 0, 1});  // acked: Ack-Sent
  x.Send({0x80, 0x21, 2, 4, 0, 16, 3, 6, 10, 0, 0, 20, 129, 6, 10, 0, 0, 53});
  EXPECT_TRUE(x.client().session_up());
  EXPECT_EQ(x.client().result().own.addr[3], 20);
  EXPECT_EQ(x.client().result().peer.addr[3], 1);
}

}  // namespace

namespace {

using update::net::pppoe::PppPhase;

// The replies that end a packet's negotiation put the session back in that protocol's phase: LCP's into
// link establishment, IPCP's into the network phase.
TEST(Ppp, TerminateAcksAndCodeRejectsSetThePhaseOfTheirProtocol) {
  Exchange x;
  x.Send({0xC0, 0x21, 1, 1, 0, 4});
  ASSERT_TRUE(x.client().StartSession());
  x.Drain();
  x.Send({0xC0, 0x21, 2, 1, 0, 14, 1, 4, 5, 0xD4, 5, 6, 0x0B, 0xAD, 0xC0, 0xDE});
  ASSERT_EQ(x.client().phase(), PppPhase::kIpcp);
  struct Step {
    const char* what;
    Bytes packet, answer;
    PppPhase phase;
  } steps[] = {
      {"unknown LCP code: Code-Reject (our identifier 3)",
       {0xC0, 0x21, 0x20, 3, 0, 4},
       {0xC0, 0x21, 7, 3, 0, 8, 0x20, 3, 0, 4},
       PppPhase::kLcp},
      {"IPCP Terminate-Request: acked with its identifier and data",
       {0x80, 0x21, 5, 0x44, 0, 6, 'b', 'y'},
       {0x80, 0x21, 6, 0x44, 0, 6, 'b', 'y'},
       PppPhase::kIpcp},
      {"LCP Terminate-Request", {0xC0, 0x21, 5, 0x45, 0, 4}, {0xC0, 0x21, 6, 0x45, 0, 4}, PppPhase::kLcp},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(x.Send(s.packet), (std::vector<Bytes>{s.answer})) << s.what;
    EXPECT_EQ(x.client().phase(), s.phase) << s.what;
  }
}

// The PPP context's list holds one record per protocol, newest first, and the outcomes of authentication
// are kept in the records that the dispatch handed them to.
TEST(Ppp, TheProtocolListHoldsTheRecordsThatThePacketsReach) {
  using update::net::pppoe::CHAPService;
  using update::net::pppoe::PAPService;
  using update::net::pppoe::PppProtocolId;
  using update::net::pppoe::PppProtocolNode;
  ScriptedPeer quiet({.answers_discovery = false});
  PppoeClient client(quiet, kClientMac, kBios, MakeLogin("user", kPassword));
  const char* tags[] = {"IPCP", "CHAP", "PPAP", "PLCP"};
  PppProtocolId ids[] = {PppProtocolId::kIpcp, PppProtocolId::kChap, PppProtocolId::kPap,
                         PppProtocolId::kLcp};
  const PppProtocolNode* node = client.ppp().protocols;
  const PppProtocolNode* nodes[4] = {};
  for (int i = 0; i < 4; i++, node = node->next) {
    ASSERT_NE(node, nullptr) << i;
    nodes[i] = node;
    EXPECT_EQ(memcmp(&node->tag, tags[i], 4), 0) << i;
    EXPECT_EQ(node->id, ids[i]) << i;
  }
  EXPECT_EQ(node, nullptr);
  for (int i = 0; i < 3; i++) EXPECT_EQ(nodes[i]->lcp, nodes[3]->record) << i;
  EXPECT_EQ(client.ppp().role, 1);

  for (Auth auth : {Auth::kPap, Auth::kChap}) {
    ScriptedPeer peer({.auth = auth});
    PppoeClient refused(peer, kClientMac, kBios, MakeLogin("user", "wrong"));
    Outcome run = Connect(peer, refused);
    ASSERT_EQ(run.failure, auth == Auth::kPap ? PppFailure::kPap : PppFailure::kChap);
    const PppProtocolNode* n = refused.ppp().protocols;
    while (n && n->id != (auth == Auth::kPap ? PppProtocolId::kPap : PppProtocolId::kChap)) n = n->next;
    ASSERT_NE(n, nullptr);
    if (auth == Auth::kPap)
      EXPECT_EQ(static_cast<const PAPService*>(n->record)->status, 3);
    else
      EXPECT_EQ(static_cast<const CHAPService*>(n->record)->status, 4);
    EXPECT_EQ(refused.phase(),
              auth == Auth::kPap ? PppPhase::kPapAuthentication : PppPhase::kChapAuthentication);
  }
}

}  // namespace
