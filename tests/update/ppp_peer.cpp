/*
 * Plays the server end of a PPPoE session, so a client can be tested frame by frame. Pump hands
 * each queued client frame by EtherType to OnDiscovery or OnSession, which answer through
 * deliver_. A session moves from discovery to LCP, then optional authentication, then IPCP, and
 * member flags carry the progress between frames. The behaviour in b_ decides what is lost,
 * refused or left unanswered. Offsets count from the Ethernet header: PPPoE starts at 14, the PPP
 * protocol is at 20 and its packet at 22.
 */
#include "tests/update/ppp_peer.h"

#include <algorithm>

#include "update/net/pppoe/md5.h"

namespace ppp_test {
namespace {

// High byte first, as the network headers need it: 0x8863 becomes 0x88, 0x63.
void Put16(Bytes& b, uint16_t v) { b.insert(b.end(), {uint8_t(v >> 8), uint8_t(v)}); }
void PutTag(Bytes& b, uint16_t type, const Bytes& value) {
  Put16(b, type), Put16(b, uint16_t(value.size()));
  b.insert(b.end(), value.begin(), value.end());
}
uint16_t Get16(const Bytes& b, size_t at) { return uint16_t(b[at] << 8 | b[at + 1]); }
// Tags start at 20, behind the 14-byte Ethernet and 6-byte PPPoE headers, and the length at 18
// covers just the tags. The result is the value without its 4-byte tag header; a missing tag and
// an empty one both give an empty result.
Bytes FindTag(const Bytes& f, uint16_t type) {
  size_t end = 20 + Get16(f, 18);
  for (size_t at = 20; at + 4 <= end;) {
    uint16_t t = Get16(f, at), n = Get16(f, at + 2);
    if (t == type) return Bytes(f.begin() + at + 4, f.begin() + at + 4 + n);
    at += 4 + n;
  }
  return {};
}
// Options of a PPP packet at frame offset 26 with the packet length at 24.
std::vector<Bytes> Options(const Bytes& f) {
  std::vector<Bytes> out;
  // The PPP length counts from the code byte at 22 and includes its own 4-byte header: a length of
  // 14 ends at 36, leaving 10 bytes of options from 26.
  size_t end = 22 + Get16(f, 24);
  // An option's length byte includes its type and itself, so a value below 2 ends the walk; a 0
  // would otherwise never advance.
  for (size_t at = 26; at + 2 <= end && f[at + 1] >= 2; at += f[at + 1])
    out.emplace_back(f.begin() + at, f.begin() + at + f[at + 1]);
  return out;
}
Bytes Join(const std::vector<Bytes>& parts) {
  Bytes b;
  for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
  return b;
}

}  // namespace

void ScriptedPeer::Pump() {
  while (!from_client_.empty()) {
    Bytes f = std::move(from_client_.front());
    // The frame leaves the queue before it is handled, so frames queued while an answer is being
    // delivered are served by this same loop.
    from_client_.pop_front();
    all_sent.push_back(f);
    uint16_t ether = Get16(f, 12);
    if (ether == 0x8863) OnDiscovery(f);
    if (ether == 0x8864) OnSession(f);
  }
}

void ScriptedPeer::SendDiscovery(const MacAddress& from, uint8_t code, uint16_t session, const Bytes& tags) {
  Bytes f(kClientMac.begin(), kClientMac.end());
  f.insert(f.end(), from.begin(), from.end());
  Put16(f, 0x8863);
  f.push_back(0x11), f.push_back(code);
  Put16(f, session), Put16(f, uint16_t(tags.size()));
  f.insert(f.end(), tags.begin(), tags.end());
  deliver_(f);
}

// Two nested lengths: the PPP one adds 4 for code, id and length, the PPPoE one 2 more for the
// protocol. Six bytes of data give 10 and 12.
void ScriptedPeer::SendPpp(uint16_t protocol, uint8_t code, uint8_t id, const Bytes& data) {
  Bytes f(kClientMac.begin(), kClientMac.end());
  f.insert(f.end(), kServerMac.begin(), kServerMac.end());
  Put16(f, 0x8864);
  f.push_back(0x11), f.push_back(0);
  Put16(f, kSessionId), Put16(f, uint16_t(data.size() + 6));
  Put16(f, protocol);
  f.push_back(code), f.push_back(id);
  Put16(f, uint16_t(data.size() + 4));
  f.insert(f.end(), data.begin(), data.end());
  deliver_(f);
}

void ScriptedPeer::OnDiscovery(const Bytes& f) {
  uint8_t code = f[15];
  // The client's Host-Uniq value goes back unchanged in each answer, which lets the client match
  // the answer to its request.
  Bytes uniq = FindTag(f, 0x0103);
  Bytes service = {'B', 'I', 'O', 'S'};
  if (code == 0x09) {  // PADI
    padi_count++;
    if (!b_.answers_discovery) return;
    Bytes tags;
    if (b_.offers_from_stranger_first) {
      // An offer with an error tag is not taken; the good one after it is.
      PutTag(tags, 0x0101, service), PutTag(tags, 0x0102, {'x'}), PutTag(tags, 0x0103, uniq);
      PutTag(tags, 0x0203, {});
      SendDiscovery(kStrangerMac, 0x07, 0, tags);
      tags.clear();
    }
    PutTag(tags, 0x0102, {'t', 'e', 's', 't', '-', 'a', 'c'});
    PutTag(tags, 0x0101, service), PutTag(tags, 0x0103, uniq);
    PutTag(tags, 0x0104, {1, 2, 3, 4, 5, 6, 7, 8});
    SendDiscovery(kServerMac, 0x07, 0, tags);
  } else if (code == 0x19) {  // PADR
    // The client must return the cookie from the offer; a missing or different one gets no answer.
    if (FindTag(f, 0x0104) != Bytes{1, 2, 3, 4, 5, 6, 7, 8}) return;
    Bytes tags;
    PutTag(tags, 0x0101, service), PutTag(tags, 0x0103, uniq);
    // The stranger's confirmation carries another session id and arrives first, so a client that
    // ignores the sender would adopt session 0x9999.
    if (b_.offers_from_stranger_first) SendDiscovery(kStrangerMac, 0x65, 0x9999, tags);
    SendDiscovery(kServerMac, 0x65, kSessionId, tags);
    if (!b_.silent_after_pads) SendLcpRequest();
  }
}

void ScriptedPeer::SendLcpRequest() {
  Bytes options = {1, 4, 0x05, 0xD4};  // MRU 1492
  switch (b_.auth) {
    case Auth::kPap:
      options.insert(options.end(), {3, 4, 0xC0, 0x23});
      break;
    case Auth::kChap:
      options.insert(options.end(), {3, 5, 0xC2, 0x23, 5});
      break;
    case Auth::kChapMsFirst:
      // Offers algorithm 0x81 until the client's Configure-Nak sets chap_md5_, then 5, which is
      // MD5.
      options.insert(options.end(), {3, 5, 0xC2, 0x23, uint8_t(chap_md5_ ? 5 : 0x81)});
      break;
    case Auth::kNone:
      break;
  }
  options.insert(options.end(), {5, 6, 0x11, 0x22, 0x33, 0x44});
  lcp_sent_ = true;
  // OnSession accepts an acknowledgement only with this id, 0x41.
  SendPpp(0xC021, 1, 0x41, options);
}

// Either side's request may be acknowledged last, so both paths call this, and it acts once both
// flags are set. lcp_up_ keeps a repeated request or acknowledgement from starting authentication
// again.
void ScriptedPeer::LcpMaybeUp() {
  if (lcp_up_ || !our_request_acked_ || !their_request_acked_) return;
  lcp_up_ = true;
  if (b_.sends_hostile_echo) {
    // Claims 65535 bytes but carries 8: must be dropped, not answered with memory behind the frame.
    Bytes f(kClientMac.begin(), kClientMac.end());
    f.insert(f.end(), kServerMac.begin(), kServerMac.end());
    Put16(f, 0x8864), f.push_back(0x11), f.push_back(0), Put16(f, kSessionId), Put16(f, 10);
    f.insert(f.end(), {0xC0, 0x21, 9, 0x50, 0xFF, 0xFF, 0x11, 0x22, 0x33, 0x44});
    deliver_(f);
    // A well-formed echo request follows under id 0x51, so its reply can be told from one to id
    // 0x50.
    SendPpp(0xC021, 9, 0x51, {0x11, 0x22, 0x33, 0x44, 'p', 'i', 'n', 'g'});
  }
  if (b_.sends_padt_after_lcp) {
    Bytes f(kClientMac.begin(), kClientMac.end());
    f.insert(f.end(), kServerMac.begin(), kServerMac.end());
    Put16(f, 0x8863), f.push_back(0x11), f.push_back(0xA7), Put16(f, kSessionId), Put16(f, 0);
    deliver_(f);
    return;
  }
  // PAP has no branch here because the client sends its first packet; with CHAP the server must
  // open with a challenge.
  if (b_.auth == Auth::kChap || b_.auth == Auth::kChapMsFirst) {
    challenge_ = Bytes(20);
    for (size_t i = 0; i < challenge_.size(); i++) challenge_[i] = uint8_t(0x30 + i);
    Bytes data = {uint8_t(challenge_.size())};
    data.insert(data.end(), challenge_.begin(), challenge_.end());
    data.insert(data.end(), {'a', 'c'});
    SendPpp(0xC223, 1, challenge_id_, data);
  }
  if (b_.auth == Auth::kNone) {
    ipcp_started_ = true;
    SendPpp(0x8021, 1, 0x61, {3, 6, 10, 0, 0, 1});
  }
}

void ScriptedPeer::OnSession(const Bytes& f) {
  uint16_t protocol = Get16(f, 20);
  uint8_t code = f[22], id = f[23];
  if (b_.silent_after_pads) {
    // Requests are still counted, so a test can see the client trying, but none is answered.
    lcp_requests += protocol == 0xC021 && code == 1;
    return;
  }
  if (protocol == 0xC021) {
    if (code == 1) {  // the client's Configure-Request
      lcp_requests++;
      if (b_.loses_first_lcp_request && lcp_requests == 1) return;
      std::vector<Bytes> options = Options(f);
      // Rejects all options the client listed, whatever their type; a request without options
      // falls through and is acknowledged.
      if (b_.rejects_magic_and_mru && !options.empty()) return SendPpp(0xC021, 4, id, Join(options));
      // A Configure-Ack must repeat the request's id and options exactly, so the bytes are copied
      // from the frame.
      SendPpp(0xC021, 2, id, Bytes(f.begin() + 26, f.begin() + 22 + Get16(f, 24)));
      our_request_acked_ = true;
      LcpMaybeUp();
    } else if (code == 2 && id == 0x41) {
      their_request_acked_ = true;
      LcpMaybeUp();
    } else if (code == 3 && b_.auth == Auth::kChapMsFirst) {
      chap_md5_ = true;  // the client asked for MD5
      SendLcpRequest();
    } else if (code == 10) {
      echo_replies++;
      echo_reply_packets.emplace_back(f.begin() + 22, f.begin() + 22 + Get16(f, 24));
    }
  } else if (protocol == 0xC023 && code == 1) {
    if (++pap_requests == 1 && b_.loses_first_pap_request) return;
    // Name and password each follow a length byte. For the name "user" the length 4 is at 26, the
    // password's length at 31 and the password starts at 32.
    size_t name_length = f[26];
    std::string password(f.begin() + 27 + name_length + 1,
                         f.begin() + 27 + name_length + 1 + f[27 + name_length]);
    bool ok = password == b_.password;
    SendPpp(0xC023, ok ? 2 : 3, id, {0});
    if (ok) {
      ipcp_started_ = true;
      SendPpp(0x8021, 1, 0x61, {3, 6, 10, 0, 0, 1});
    }
  } else if (protocol == 0xC223 && code == 2) {
    uint8_t expected[16];
    update::net::Md5 md5;
    uint8_t cid = challenge_id_;
    // CHAP hashes the challenge id, the secret and the challenge in this order; another order
    // gives a different digest and refuses a correct password.
    md5.Update({&cid, 1});
    md5.Update({reinterpret_cast<const uint8_t*>(b_.password.data()), b_.password.size()});
    md5.Update(challenge_);
    md5.Final(expected);
    bool ok = f[26] == 16 && std::equal(expected, expected + 16, f.begin() + 27);
    SendPpp(0xC223, ok ? 3 : 4, id, {});
    if (ok) {
      ipcp_started_ = true;
      SendPpp(0x8021, 1, 0x61, {3, 6, 10, 0, 0, 1});
    }
  } else if (protocol == 0x8021 && code == 1) {
    if (++ipcp_requests == 1 && b_.loses_first_ipcp_request) return;
    std::vector<Bytes> options = Options(f);
    std::vector<Bytes> rejected;
    for (const Bytes& o : options)
      if ((o[0] == 131 && b_.rejects_secondary_dns) || (o[0] == 3 && b_.rejects_ip_address))
        rejected.push_back(o);
    // Rejected options go back alone, before any value is proposed, so the client has to drop them
    // and ask again.
    if (!rejected.empty()) return SendPpp(0x8021, 4, id, Join(rejected));
    std::vector<Bytes> nak;
    for (const Bytes& o : options) {
      Bytes want = o;
      if (o[0] == 3) want = {3, 6, 10, 0, 0, 20};
      if (o[0] == 129) want = {129, 6, 10, 0, 0, 53};
      if (o[0] == 131) want = {131, 6, 10, 0, 0, 54};
      if (want != o) nak.push_back(want);
    }
    if (!nak.empty()) return SendPpp(0x8021, 3, id, Join(nak));
    SendPpp(0x8021, 2, id, Join(options));
  }
}

}  // namespace ppp_test
