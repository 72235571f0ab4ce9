// The module that carries IP over the PPPoE session: its frame rewriting as byte vectors, then the module on
// a fake network card in the host machine, with the stack's calls as the managed network layer makes them.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <vector>

#include "platform/uefi/simple_network.h"
#include "refboard/common/modules.h"
#include "refboard/pppoe_ip/session_card.h"
#include "refboard/pppoe_ip/session_frames.h"
#include "tests/host/machine.h"
#include "update/net/pppoe/vorn_pppoe_data.h"

namespace {

using namespace board::pppoe_ip;
using Bytes = std::vector<uint8_t>;
using update::net::pppoe::VornPppoeData;

constexpr Mac kClient{0x52, 0x54, 0x00, 0x12, 0x34, 0x56};
constexpr Mac kServer{0x02, 0xAC, 0x00, 0x00, 0x00, 0x01};
constexpr uint16_t kSession = 0x1234;
const SessionLink kLink{kClient, kServer, kSession};
const Bytes kOurAddress{192, 0, 2, 210};
const Bytes kResolver{192, 0, 2, 53};

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// The count must not exceed the size of the input.
Bytes First(const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + n); }
Bytes MacBytes(const Mac& m) { return Bytes(m.begin(), m.end()); }
Bytes Be16(uint16_t v) { return {uint8_t(v >> 8), uint8_t(v)}; }

// The Internet checksum: 16-bit words are added, an odd last byte is padded with zero, and carries
// are folded back before the complement. Data that already contains its correct checksum gives 0,
// which TcpChecksumHolds relies on.
uint16_t Checksum(const Bytes& data, uint32_t sum = 0) {
  for (size_t i = 0; i < data.size(); i += 2)
    sum += uint32_t(data[i] << 8 | (i + 1 < data.size() ? data[i + 1] : 0));
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return uint16_t(~sum);
}

// An IPv4 packet from us to the resolver with `payload` behind a 20-byte header.
Bytes Ipv4(const Bytes& payload, uint8_t protocol = 17) {
  // 0x45 is version 4 with a header of five 32-bit words, 20 bytes. The total length counts header
  // and payload, so three payload bytes give 23.
  Bytes header = Cat({{0x45, 0x00},
                      Be16(uint16_t(20 + payload.size())),
                      {0, 1, 0x40, 0, 64, protocol, 0, 0},
                      kOurAddress,
                      kResolver});
  // The sum is taken while bytes 10 and 11 are still zero, and then stored there.
  uint16_t sum = Checksum(header);
  header[10] = uint8_t(sum >> 8), header[11] = uint8_t(sum);
  return Cat({header, payload});
}

// A TCP segment with the given flags and options, its checksum over the pseudo-header made right.
Bytes Tcp(uint8_t flags, const Bytes& options) {
  // The options must fill whole 32-bit words, because the header length is counted in them: 8
  // bytes of options give 28 / 4 = 7, stored as 0x70.
  Bytes segment = Cat({Be16(49152),
                       Be16(80),
                       {0, 0, 0, 1, 0, 0, 0, 0},
                       {uint8_t((20 + options.size()) / 4 << 4), flags},
                       Be16(65535),
                       {0, 0, 0, 0},
                       options});
  // The pseudo-header is both addresses, a zero, protocol 6 and the segment length. It enters the
  // checksum but is not sent.
  Bytes pseudo = Cat({kOurAddress, kResolver, {0, 6}, Be16(uint16_t(segment.size()))});
  uint16_t sum = Checksum(Cat({pseudo, segment}));
  segment[16] = uint8_t(sum >> 8), segment[17] = uint8_t(sum);
  return Ipv4(segment, 6);
}

// Expects the 20-byte IP header that Ipv4 builds and the same two addresses, since the
// pseudo-header is put together again from them.
bool TcpChecksumHolds(const Bytes& ip) {
  Bytes segment(ip.begin() + 20, ip.end());
  Bytes pseudo = Cat({kOurAddress, kResolver, {0, 6}, Be16(uint16_t(segment.size()))});
  return Checksum(Cat({pseudo, segment})) == 0;
}

// A session frame from the concentrator to us carrying `ip`.
Bytes Incoming(const Bytes& ip, uint16_t protocol = 0x0021, uint16_t session = kSession) {
  // The PPPoE length covers the two protocol bytes as well, hence the + 2. The IP packet begins at
  // offset 22, which the tests that alter single bytes count on.
  return Cat({MacBytes(kClient),
              MacBytes(kServer),
              Be16(0x8864),
              {0x11, 0x00},
              Be16(session),
              Be16(uint16_t(ip.size() + 2)),
              Be16(protocol),
              ip});
}

// The bare ARP message of 28 bytes without an Ethernet header. The target's hardware address is
// zero because it is what a request asks for.
Bytes ArpRequest(const Mac& sender, const Bytes& sender_ip, const Bytes& target_ip, uint16_t operation = 1) {
  return Cat(
      {Be16(1), Be16(0x0800), {6, 4}, Be16(operation), MacBytes(sender), sender_ip, Bytes(6, 0), target_ip});
}

// Builds the session record as the raw bytes that ReadLink takes. The session number is stored
// high byte first, while the type and protocol fields are plain 16-bit numbers. The two parameters
// let a test end the session or spoil the protocol.
Bytes Record(uint8_t valid = 1, uint16_t ppp_protocol = 0x0021) {
  VornPppoeData d{};
  d.valid = valid;
  memcpy(d.client_address, kClient.data(), 6);
  memcpy(d.server_address, kServer.data(), 6);
  d.ether_type = 0x8864;
  d.version_type = 0x11;
  d.session_id[0] = kSession >> 8, d.session_id[1] = kSession & 0xFF;
  d.ppp_protocol = ppp_protocol;
  Bytes out(sizeof d);
  memcpy(out.data(), &d, sizeof d);
  return out;
}

TEST(SessionFrames, ReadsTheLinkRecordOnlyWhileTheSessionIsUp) {
  std::optional<SessionLink> link = ReadLink(Record());
  ASSERT_TRUE(link);
  EXPECT_EQ(link->client, kClient);
  EXPECT_EQ(link->server, kServer);
  EXPECT_EQ(link->session_id, kSession);
  EXPECT_FALSE(ReadLink(Record(0)));
  EXPECT_FALSE(ReadLink(Record(1, 0x2100)));  // the protocol field in the other byte order
  // A record one byte too short is refused, not read in part.
  Bytes shortened = Record();
  shortened.pop_back();
  EXPECT_FALSE(ReadLink(shortened));
}

TEST(SessionFrames, WrapsOutgoingIpv4AndUnwrapsIncoming) {
  Bytes ip = Ipv4({1, 2, 3, 4, 5});
  Bytes padded = Cat({ip, Bytes(20, 0)});  // Ethernet padding after the packet stays behind
  Bytes out(kMaxSessionFrameBytes);
  // The IP total length decides how much is carried. The packet is 20 + 5 = 25 bytes, so the PPPoE
  // length is 27 and the 20 bytes of padding are left out.
  size_t size = WrapIpv4(kLink, padded, out);
  out.resize(size);
  EXPECT_EQ(out, Cat({MacBytes(kServer),
                      MacBytes(kClient),
                      Be16(0x8864),
                      {0x11, 0x00, 0x12, 0x34},
                      Be16(uint16_t(ip.size() + 2)),
                      {0x00, 0x21},
                      ip}));

  // The frame is rewritten in place and the return value is its new length, here 14 + 25 = 39. The
  // vector itself keeps its size, so the test cuts it, which also removes the seven trailing
  // bytes.
  Bytes frame = Cat({Incoming(ip), Bytes(7, 0)});
  size = UnwrapIpv4(kLink, frame);
  frame.resize(size);
  EXPECT_EQ(frame, Cat({MacBytes(kClient), MacBytes(kServer), Be16(0x0800), ip}));
}

TEST(SessionFrames, KeepsToTheSessionMtu) {
  Bytes out(kMaxSessionFrameBytes + 64);
  // With its 20-byte header this packet is exactly kSessionMtu long and passes. The next one is a
  // byte longer, and the 0 returned means nothing was wrapped.
  EXPECT_NE(WrapIpv4(kLink, Ipv4(Bytes(kSessionMtu - 20)), out), 0u);
  EXPECT_EQ(WrapIpv4(kLink, Ipv4(Bytes(kSessionMtu - 19)), out), 0u);
  // A 50-byte packet cannot go into 40 bytes of output, so the room is checked against the wrapped
  // size.
  Bytes small(40);
  EXPECT_EQ(WrapIpv4(kLink, Ipv4(Bytes(30)), small), 0u);
  Bytes ipv6 = Ipv4({1, 2, 3, 4});
  // The version sits in the upper four bits of the first byte, so 0x60 announces IPv6.
  ipv6[0] = 0x60;
  EXPECT_EQ(WrapIpv4(kLink, ipv6, out), 0u);
  Bytes overstated = Ipv4({1, 2, 3, 4});
  overstated[3] += 1;  // total length past the bytes given
  EXPECT_EQ(WrapIpv4(kLink, overstated, out), 0u);
}

TEST(SessionFrames, LeavesEverythingButTheSessionsIpv4AsItCame) {
  Bytes ip = Ipv4({9, 9, 9});
  // Offsets in the frame: 0 starts the destination, 11 ends the sender, 13 is the low byte of the
  // EtherType, 15 the PPPoE code, 19 the low byte of the PPPoE length, and 22 the start of the IP
  // packet.
  auto with = [&](size_t at, uint8_t value) {
    Bytes f = Incoming(ip);
    f[at] = value;
    return f;
  };
  struct Case {
    const char* what;
    Bytes frame;
  } cases[] = {
      {"LCP in the session", Incoming(Cat({{1, 1, 0, 4}}), 0xC021)},
      {"another session", Incoming(ip, 0x0021, kSession + 1)},
      {"another sender", with(11, 0x02)},
      {"to another card", with(0, 0x00)},
      {"discovery", with(13, 0x63)},
      {"another PPPoE code", with(15, 0x65)},
      {"PPPoE length past the frame", with(19, uint8_t(ip.size() + 3))},
      {"PPPoE length under the protocol field", with(19, 1)},
      {"IP length past the PPPoE payload", with(22 + 3, uint8_t(ip.size() + 1))},
      {"cut inside the header", First(Incoming(ip), 20)},
  };
  // UnwrapIpv4 writes into the frame it is given. The copy proves that a refused frame was not
  // changed halfway, which matters because such frames still go to the PPPoE client.
  for (Case& c : cases) {
    Bytes before = c.frame;
    EXPECT_EQ(UnwrapIpv4(kLink, c.frame), 0u) << c.what;
    EXPECT_EQ(c.frame, before) << c.what;
  }
}

TEST(SessionFrames, AnswersTheStacksArpForAnyNextHopWithTheConcentrator) {
  Bytes out(kArpFrameBytes);
  // The reply is a complete Ethernet frame, 14 + 28 = 42 bytes. It names the concentrator's
  // hardware address for whatever next hop was asked for.
  ASSERT_EQ(AnswerArp(kLink, ArpRequest(kClient, kOurAddress, kResolver), out), kArpFrameBytes);
  EXPECT_EQ(out, Cat({MacBytes(kClient),
                      MacBytes(kServer),
                      Be16(0x0806),
                      Be16(1),
                      Be16(0x0800),
                      {6, 4},
                      Be16(2),
                      MacBytes(kServer),
                      kResolver,
                      MacBytes(kClient),
                      kOurAddress}));
  // A probe and an announcement ask about our own address. An answer to them would tell the stack
  // that another machine already uses it. The last case is one byte under the 28 of an ARP
  // message.
  struct Case {
    const char* what;
    Bytes request;
  } unanswered[] = {
      {"a probe", ArpRequest(kClient, {0, 0, 0, 0}, kOurAddress)},
      {"our own address announced", ArpRequest(kClient, kOurAddress, kOurAddress)},
      {"a reply", ArpRequest(kClient, kOurAddress, kResolver, 2)},
      {"another card's request", ArpRequest(kServer, kOurAddress, kResolver)},
      {"cut short", First(ArpRequest(kClient, kOurAddress, kResolver), 27)},
  };
  for (const Case& c : unanswered) EXPECT_EQ(AnswerArp(kLink, c.request, out), 0u) << c.what;
}

TEST(SessionFrames, LowersTheSegmentSizeOfOpeningSegmentsOnly) {
  // Option kind 2 with length 4, and the value 0x05B4, which is 1460.
  const Bytes kMss1460{2, 4, 0x05, 0xB4};
  // An option of length 0 would not move the scan forward, so the scan ends there, as it does at
  // an end-of-options byte. An option that overruns the header comes after the segment size in its
  // case, so the value is still lowered. A value of 1400 is already small enough and must not be
  // raised.
  struct Case {
    const char* what;
    Bytes packet;
    bool lowered;
  } cases[] = {
      {"SYN with 1460", Tcp(0x02, Cat({kMss1460, {1, 1, 4, 2}})), true},
      {"SYN-ACK behind other options", Tcp(0x12, Cat({{1, 1, 4, 2}, kMss1460})), true},
      {"SYN with 1400", Tcp(0x02, {2, 4, 0x05, 0x78}), false},
      {"no SYN", Tcp(0x10, kMss1460), false},
      {"an option of length 0 first", Tcp(0x02, Cat({{3, 0, 0, 0}, kMss1460})), false},
      {"an option past the header", Tcp(0x02, Cat({kMss1460, {1, 1, 8, 10}})), true},
      {"end of options first", Tcp(0x02, Cat({{0, 0, 0, 0}, kMss1460})), false},
  };
  for (Case& c : cases) {
    Bytes before = c.packet;
    ClampSegmentSize(c.packet);
    // Holds for changed and unchanged packets alike: lowering the value without correcting the TCP
    // checksum would make the receiver drop the segment.
    EXPECT_TRUE(TcpChecksumHolds(c.packet)) << c.what;
    if (!c.lowered) {
      EXPECT_EQ(c.packet, before) << c.what;
      continue;
    }
    // Options start at offset 40, behind 20 bytes of IP and 20 of TCP header. The search is for
    // kind and length alone, because the value behind them has been changed.
    size_t at = std::search(c.packet.begin() + 40, c.packet.end(), kMss1460.begin(), kMss1460.begin() + 2) -
                c.packet.begin();
    ASSERT_LT(at + 3, c.packet.size()) << c.what;
    EXPECT_EQ(c.packet[at + 2] << 8 | c.packet[at + 3], kMaxSegmentSize) << c.what;
  }
}

// --- The module on a card ---

// A card as the platform's driver is: it copies what it sends, hands the buffers back through GetStatus,
// and delivers the frames a test queued.
struct FakeCard {
  efi::SimpleNetwork snp{};
  efi::SimpleNetworkMode mode{};
  std::vector<Bytes> sent;
  // Buffers the card has finished with, in the order they were sent.
  std::deque<void*> done;
  std::deque<Bytes> inbound;
};
// The card functions find their queues through this pointer, which the fixture sets before the
// card is installed and clears after the module has let go of it.
FakeCard* fake = nullptr;

efi::Status CardGetStatus(efi::SimpleNetwork*, uint32_t* interrupt, void** tx_buffer) {
  if (interrupt) *interrupt = 0;
  // One finished buffer is handed back per call and removed from the queue, or null if there is
  // none. A caller that passes no tx_buffer leaves the queue as it is.
  if (tx_buffer) {
    *tx_buffer = fake->done.empty() ? nullptr : fake->done.front();
    if (!fake->done.empty()) fake->done.pop_front();
  }
  return EFI_SUCCESS;
}

efi::Status CardTransmit(efi::SimpleNetwork*, uint64_t header_size, uint64_t size, void* buffer,
                         efi::MacAddress*, efi::MacAddress* destination, uint16_t* protocol) {
  // The frame is copied, so sent keeps what went out even if the sender reuses its buffer.
  Bytes frame(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + size);
  // A header size asks the card to write the Ethernet header into the first 14 bytes. This happens
  // in the copy, and the caller's buffer stays as it was. With 0 the frame already has its header,
  // and destination and protocol are not read, so they may be null.
  if (header_size) {
    memcpy(frame.data(), destination->addr, 6);
    memcpy(frame.data() + 6, kClient.data(), 6);
    frame[12] = uint8_t(*protocol >> 8), frame[13] = uint8_t(*protocol);
  }
  fake->sent.push_back(frame);
  fake->done.push_back(buffer);
  return EFI_SUCCESS;
}

efi::Status CardReceive(efi::SimpleNetwork*, uint64_t* header_size, uint64_t* size, void* buffer,
                        efi::MacAddress*, efi::MacAddress*, uint16_t* protocol) {
  if (fake->inbound.empty()) return EFI_NOT_READY;
  Bytes& frame = fake->inbound.front();
  // The frame stays queued when the buffer is too small, so the caller can come back with a larger
  // one.
  if (*size < frame.size()) return EFI_BUFFER_TOO_SMALL;
  memcpy(buffer, frame.data(), frame.size());
  *size = frame.size();
  if (header_size) *header_size = 14;
  if (protocol) *protocol = uint16_t(frame[12] << 8 | frame[13]);
  fake->inbound.pop_front();
  return EFI_SUCCESS;
}

class CarriedCard : public ::testing::Test {
 protected:
  // The order matters: the card's functions and mode are filled in before it is installed, and the
  // module starts with the card already present. No session record exists yet, so a test decides
  // when the session begins.
  void SetUp() override {
    fake = &card_;
    card_.snp.GetStatus = efi::kPublished<&CardGetStatus>;
    card_.snp.Transmit = efi::kPublished<&CardTransmit>;
    card_.snp.Receive = efi::kPublished<&CardReceive>;
    card_.snp.mode = &card_.mode;
    card_.mode.media_header_size = 14;
    card_.mode.max_packet_size = 1500;
    memcpy(card_.mode.current_address.addr, kClient.data(), 6);
    m_.Install(nullptr, efi::kSimpleNetworkProtocolGuid, &card_.snp);
    record_ = Record();
    Expect(m_.Run([&] { return board::StartPppoeIp(m_.driver_image(), m_.table()); }));
  }
  void TearDown() override {
    // The module keeps its hold on cards outside the fixture. It has to let go while the card and
    // the machine still exist, or the next test would start with pointers into this one.
    ReleaseAllCards();
    fake = nullptr;
  }
  void Expect(const host::Outcome& outcome) {
    ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
    ASSERT_EQ(outcome.status, EFI_SUCCESS);
  }
  // The record's own bytes are published, not a copy. A test can therefore end the session by
  // changing record_.
  void PublishRecord() {
    Expect(m_.Run([&] {
      efi::Handle handle = nullptr;
      return platform::Boot().InstallProtocolInterface(&handle, &update::net::pppoe::kVornPppoeDataGuid,
                                                       efi::InterfaceType::Native, record_.data());
    }));
  }
  // Sends as the managed network layer does: the card writes the header into the room left for it.
  efi::Status SendIp(Bytes& buffer) {
    // The buffer must begin with 14 unused bytes, as Transmit is told to put the header there. The
    // IP packet follows them.
    efi::MacAddress next_hop{};
    memcpy(next_hop.addr, kServer.data(), 6);
    uint16_t protocol = 0x0800;
    return card_.snp.Transmit(&card_.snp, 14, buffer.size(), buffer.data(), nullptr, &next_hop, &protocol);
  }
  // Null means that no buffer has been finished. A missing status would fail the test instead.
  void* Finished() {
    void* buffer = nullptr;
    uint32_t interrupt = 0;
    EXPECT_EQ(card_.snp.GetStatus(&card_.snp, &interrupt, &buffer), EFI_SUCCESS);
    return buffer;
  }
  efi::Status Take(Bytes& frame, uint16_t* protocol) {
    // 1518 bytes is a full Ethernet frame with its check sequence. On an error the vector comes
    // back empty, so old contents cannot pass for a frame.
    frame.assign(1518, 0);
    uint64_t size = frame.size(), header = 0;
    efi::Status status =
        card_.snp.Receive(&card_.snp, &header, &size, frame.data(), nullptr, nullptr, protocol);
    frame.resize(efi::IsError(status) ? 0 : size);
    return status;
  }

  // The card and the record outlive the machine that has them installed.
  FakeCard card_;
  Bytes record_;
  host::Machine m_;
};

TEST_F(CarriedCard, FramesPassUntouchedUntilASessionIsRecorded) {
  // The card's own function is remembered to see when the module takes over the slot: not at its
  // start, but when the record appears.
  auto own_transmit = card_.snp.Transmit.pointer;
  Bytes buffer = Cat({Bytes(14), Ipv4({7, 7})});
  ASSERT_EQ(SendIp(buffer), EFI_SUCCESS);
  EXPECT_EQ(card_.snp.Transmit.pointer, own_transmit);
  ASSERT_EQ(card_.sent.size(), 1u);
  EXPECT_EQ(EtherTypeOf(card_.sent[0]), 0x0800);

  PublishRecord();
  EXPECT_NE(card_.snp.Transmit.pointer, own_transmit);
  // The session ended: the slots stay ours, the frames go as they are.
  record_[0] = 0;
  // The byte just cleared is the record's valid flag. The change takes effect with the next frame
  // and without a new notification.
  ASSERT_EQ(SendIp(buffer), EFI_SUCCESS);
  EXPECT_EQ(card_.sent.back(), Cat({MacBytes(kServer), MacBytes(kClient), Be16(0x0800), Ipv4({7, 7})}));
  EXPECT_EQ(Finished(), buffer.data());
}

TEST_F(CarriedCard, CarriesIpv4BothWaysAndReturnsTheStacksOwnBuffers) {
  PublishRecord();
  Bytes ip = Ipv4({1, 2, 3});
  Bytes buffer = Cat({Bytes(14), ip});
  ASSERT_EQ(SendIp(buffer), EFI_SUCCESS);
  ASSERT_EQ(card_.sent.size(), 1u);
  // The expected frame comes from WrapIpv4, whose output is checked byte by byte in the
  // SessionFrames tests.
  Bytes wrapped(kMaxSessionFrameBytes);
  wrapped.resize(WrapIpv4(kLink, ip, wrapped));
  EXPECT_EQ(card_.sent[0], wrapped);
  // The card finished with our copy; the stack gets back the buffer it gave.
  EXPECT_EQ(Finished(), buffer.data());
  // A second call finds nothing, so the module's internal copy does not surface as a buffer the
  // stack has never seen.
  EXPECT_EQ(Finished(), nullptr);

  card_.inbound.push_back(Incoming(ip));
  card_.inbound.push_back(Incoming({1, 1, 0, 4}, 0xC021));
  Bytes frame;
  uint16_t protocol = 0;
  ASSERT_EQ(Take(frame, &protocol), EFI_SUCCESS);
  EXPECT_EQ(protocol, 0x0800);
  EXPECT_EQ(frame, Cat({MacBytes(kClient), MacBytes(kServer), Be16(0x0800), ip}));
  // The session's own control packets reach the PPPoE client unchanged.
  ASSERT_EQ(Take(frame, &protocol), EFI_SUCCESS);
  EXPECT_EQ(frame, Incoming({1, 1, 0, 4}, 0xC021));
  EXPECT_EQ(Take(frame, &protocol), EFI_NOT_READY);
}

TEST_F(CarriedCard, AnswersArpWithoutSendingIt) {
  PublishRecord();
  // A broadcast request with its Ethernet header already in place, which is why Transmit is called
  // with a header size of 0 and without addresses.
  Bytes request =
      Cat({Bytes(6, 0xFF), MacBytes(kClient), Be16(0x0806), ArpRequest(kClient, kOurAddress, kResolver)});
  ASSERT_EQ(card_.snp.Transmit(&card_.snp, 0, request.size(), request.data(), nullptr, nullptr, nullptr),
            EFI_SUCCESS);
  // Nothing reaches the card, so the card will not report this buffer as done. The module has to
  // do so, or the stack would wait for it.
  EXPECT_TRUE(card_.sent.empty());
  EXPECT_EQ(Finished(), request.data());
  Bytes frame;
  uint16_t protocol = 0;
  // A buffer that is too small gets the needed size back and does not use up the reply, which Take
  // then receives.
  Bytes small(20);
  uint64_t small_size = small.size();
  EXPECT_EQ(card_.snp.Receive(&card_.snp, nullptr, &small_size, small.data(), nullptr, nullptr, nullptr),
            EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(small_size, kArpFrameBytes);
  ASSERT_EQ(Take(frame, &protocol), EFI_SUCCESS);
  EXPECT_EQ(protocol, 0x0806);
  Bytes expected(kArpFrameBytes);
  AnswerArp(kLink, ArpRequest(kClient, kOurAddress, kResolver), expected);
  EXPECT_EQ(frame, expected);
}

TEST_F(CarriedCard, RefusesWhatDoesNotFitAndWaitsForFreeSlots) {
  PublishRecord();
  // The packet is one byte over the session's limit. The sender gets an error, and the card sees
  // nothing.
  Bytes big = Cat({Bytes(14), Ipv4(Bytes(kSessionMtu - 19))});
  EXPECT_EQ(SendIp(big), EFI_BAD_BUFFER_SIZE);
  EXPECT_TRUE(card_.sent.empty());
  // The card keeps every buffer until asked: after all the slots, the stack must gather some first.
  std::vector<Bytes> buffers(SessionCard::kTransmitSlots + 1, Cat({Bytes(14), Ipv4({5})}));
  // A slot stays taken until GetStatus returns its buffer. One send more than there are slots is
  // therefore refused, and gathering a single buffer, the oldest, makes room for exactly that
  // send.
  for (size_t i = 0; i < SessionCard::kTransmitSlots; i++) ASSERT_EQ(SendIp(buffers[i]), EFI_SUCCESS);
  EXPECT_EQ(SendIp(buffers.back()), EFI_NOT_READY);
  EXPECT_EQ(Finished(), buffers[0].data());
  EXPECT_EQ(SendIp(buffers.back()), EFI_SUCCESS);
}

}  // namespace
