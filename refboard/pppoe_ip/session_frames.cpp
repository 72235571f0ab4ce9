#include "refboard/pppoe_ip/session_frames.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_reader.h"
#include "update/net/pppoe/vorn_pppoe_data.h"

namespace board::pppoe_ip {
namespace {

using update::net::pppoe::VornPppoeData;

constexpr uint8_t kRecordValid = 1;
constexpr uint8_t kVersionType = 0x11;
constexpr uint8_t kSessionCode = 0;
constexpr uint16_t kPppIpv4 = 0x0021;
constexpr size_t kTypeOffset = 12;

constexpr uint8_t kIpVersion4 = 4;
constexpr size_t kMinIpHeaderBytes = 20;
constexpr uint8_t kIpProtocolTcp = 6;
constexpr uint16_t kFragmentOffsetMask = 0x1FFF;
constexpr size_t kTcpHeaderBytes = 20;
constexpr size_t kTcpOffsetField = 12;
constexpr size_t kTcpChecksumOffset = 16;
constexpr uint8_t kTcpSyn = 0x02;
constexpr uint8_t kTcpOptionEnd = 0;
constexpr uint8_t kTcpOptionNop = 1;
constexpr uint8_t kTcpOptionMss = 2;
constexpr uint8_t kTcpMssLength = 4;

constexpr uint16_t kArpEthernet = 1;
constexpr uint8_t kIpv4AddressBytes = 4;
constexpr uint16_t kArpRequest = 1;
constexpr uint16_t kArpReply = 2;
constexpr size_t kArpBytes = 28;

void PutBe16(std::span<uint8_t> out, size_t at, uint16_t value) {
  out[at] = uint8_t(value >> 8);
  out[at + 1] = uint8_t(value);
}

void PutEthernet(std::span<uint8_t> out, const Mac& destination, const Mac& source, uint16_t type) {
  std::copy(destination.begin(), destination.end(), out.begin());
  std::copy(source.begin(), source.end(), out.begin() + kMacBytes);
  PutBe16(out, kTypeOffset, type);
}

Mac ReadMac(platform::ByteReader& r) {
  Mac mac{};
  std::span<const uint8_t> bytes = r.Bytes(kMacBytes);
  if (!bytes.empty()) std::copy(bytes.begin(), bytes.end(), mac.begin());
  return mac;
}

// The length of a well-formed IPv4 packet at the start of `packet` (its total-length field), or 0.
size_t Ipv4Length(std::span<const uint8_t> packet) {
  platform::ByteReader r(packet);
  uint8_t version_length = r.U8();
  r.Skip(1);
  size_t total = r.Be16();
  size_t header = size_t(version_length & 0x0F) * 4;
  if (!r.ok() || version_length >> 4 != kIpVersion4 || header < kMinIpHeaderBytes || total < header ||
      total > packet.size())
    return 0;
  return total;
}

// RFC 1624: the checksum after one 16-bit word changed from `old_word` to `new_word`.
uint16_t AdjustChecksum(uint16_t checksum, uint16_t old_word, uint16_t new_word) {
  uint32_t sum = uint16_t(~checksum) + uint32_t(uint16_t(~old_word)) + new_word;
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return uint16_t(~sum);
}

}  // namespace

std::optional<SessionLink> ReadLink(std::span<const uint8_t> record) {
  static_assert(sizeof(VornPppoeData) == 22);
  platform::ByteReader r(record);
  uint8_t valid = r.U8();
  SessionLink link;
  link.client = ReadMac(r);
  link.server = ReadMac(r);
  r.Skip(1);
  // The record's two 16-bit type fields are stored little-endian; the session id as on the wire.
  uint16_t ether_type = r.U16();
  uint8_t version_type = r.U8();
  uint8_t code = r.U8();
  link.session_id = r.Be16();
  uint16_t ppp_protocol = r.U16();
  if (!r.ok() || valid != kRecordValid || ether_type != kEtherTypeSession || version_type != kVersionType ||
      code != kSessionCode || ppp_protocol != kPppIpv4)
    return std::nullopt;
  return link;
}

uint16_t EtherTypeOf(std::span<const uint8_t> frame) {
  platform::ByteReader r(frame);
  r.Skip(kTypeOffset);
  uint16_t type = r.Be16();
  return r.ok() ? type : 0;
}

size_t WrapIpv4(const SessionLink& link, std::span<const uint8_t> ip_packet, std::span<uint8_t> out) {
  size_t length = Ipv4Length(ip_packet);
  size_t frame = kEthernetHeaderBytes + kSessionHeaderBytes + length;
  if (!length || length > kSessionMtu || frame > out.size()) return 0;
  PutEthernet(out, link.server, link.client, kEtherTypeSession);
  size_t at = kEthernetHeaderBytes;
  out[at] = kVersionType;
  out[at + 1] = kSessionCode;
  PutBe16(out, at + 2, link.session_id);
  PutBe16(out, at + 4, uint16_t(length + 2));  // the PPP payload: protocol field and packet
  PutBe16(out, at + 6, kPppIpv4);
  memcpy(out.data() + kEthernetHeaderBytes + kSessionHeaderBytes, ip_packet.data(), length);
  return frame;
}

size_t UnwrapIpv4(const SessionLink& link, std::span<uint8_t> frame) {
  platform::ByteReader r(frame);
  Mac destination = ReadMac(r);
  Mac source = ReadMac(r);
  uint16_t type = r.Be16();
  uint8_t version_type = r.U8();
  uint8_t code = r.U8();
  uint16_t session = r.Be16();
  size_t payload = r.Be16();
  uint16_t protocol = r.Be16();
  if (!r.ok() || type != kEtherTypeSession || destination != link.client || source != link.server ||
      version_type != kVersionType || code != kSessionCode || session != link.session_id ||
      protocol != kPppIpv4 || payload < 2 || payload - 2 > r.remaining())
    return 0;
  std::span<uint8_t> packet = frame.subspan(kEthernetHeaderBytes + kSessionHeaderBytes, payload - 2);
  size_t length = Ipv4Length(packet);
  if (!length) return 0;
  memmove(frame.data() + kEthernetHeaderBytes, packet.data(), length);
  PutEthernet(frame, link.client, link.server, kEtherTypeIpv4);
  return kEthernetHeaderBytes + length;
}

size_t AnswerArp(const SessionLink& link, std::span<const uint8_t> arp, std::span<uint8_t> out) {
  platform::ByteReader r(arp);
  uint16_t hardware = r.Be16();
  uint16_t protocol = r.Be16();
  uint8_t hardware_length = r.U8();
  uint8_t protocol_length = r.U8();
  uint16_t operation = r.Be16();
  Mac sender = ReadMac(r);
  std::span<const uint8_t> sender_ip = r.Bytes(kIpv4AddressBytes);
  r.Skip(kMacBytes);
  std::span<const uint8_t> target_ip = r.Bytes(kIpv4AddressBytes);
  if (!r.ok() || hardware != kArpEthernet || protocol != kEtherTypeIpv4 || hardware_length != kMacBytes ||
      protocol_length != kIpv4AddressBytes || operation != kArpRequest || sender != link.client ||
      out.size() < kArpFrameBytes)
    return 0;
  const uint8_t kNoAddress[kIpv4AddressBytes] = {};
  // A probe has no sender address yet; an announcement asks for our own: neither may be answered.
  if (std::equal(sender_ip.begin(), sender_ip.end(), kNoAddress) ||
      std::equal(sender_ip.begin(), sender_ip.end(), target_ip.begin()))
    return 0;
  PutEthernet(out, link.client, link.server, kEtherTypeArp);
  std::span<uint8_t> reply = out.subspan(kEthernetHeaderBytes, kArpBytes);
  PutBe16(reply, 0, kArpEthernet);
  PutBe16(reply, 2, kEtherTypeIpv4);
  reply[4] = kMacBytes;
  reply[5] = kIpv4AddressBytes;
  PutBe16(reply, 6, kArpReply);
  std::copy(link.server.begin(), link.server.end(), reply.begin() + 8);
  std::copy(target_ip.begin(), target_ip.end(), reply.begin() + 14);
  std::copy(link.client.begin(), link.client.end(), reply.begin() + 18);
  std::copy(sender_ip.begin(), sender_ip.end(), reply.begin() + 24);
  return kArpFrameBytes;
}

void ClampSegmentSize(std::span<uint8_t> ip_packet) {
  size_t length = Ipv4Length(ip_packet);
  if (!length) return;
  platform::ByteReader ip(ip_packet.first(length));
  size_t header = size_t(ip.U8() & 0x0F) * 4;
  ip.Skip(5);
  uint16_t fragment = ip.Be16();
  ip.Skip(1);
  uint8_t protocol = ip.U8();
  if (!ip.ok() || protocol != kIpProtocolTcp || (fragment & kFragmentOffsetMask)) return;
  std::span<uint8_t> segment = ip_packet.subspan(header, length - header);
  platform::ByteReader tcp(segment);
  tcp.Skip(kTcpOffsetField);
  size_t tcp_header = size_t(tcp.U8() >> 4) * 4;
  uint8_t flags = tcp.U8();
  if (!tcp.ok() || !(flags & kTcpSyn) || tcp_header < kTcpHeaderBytes || tcp_header > segment.size()) return;
  platform::ByteReader options(segment.subspan(kTcpHeaderBytes, tcp_header - kTcpHeaderBytes));
  while (options.ok() && !options.AtEnd()) {
    size_t at = kTcpHeaderBytes + options.position();
    uint8_t kind = options.U8();
    if (kind == kTcpOptionEnd) return;
    if (kind == kTcpOptionNop) continue;
    uint8_t option_length = options.U8();
    if (!options.ok() || option_length < 2 || !options.Skip(option_length - 2)) return;
    if (kind != kTcpOptionMss || option_length != kTcpMssLength) continue;
    uint16_t mss = uint16_t(segment[at + 2] << 8 | segment[at + 3]);
    if (mss <= kMaxSegmentSize) return;
    uint16_t checksum = uint16_t(segment[kTcpChecksumOffset] << 8 | segment[kTcpChecksumOffset + 1]);
    PutBe16(segment, at + 2, kMaxSegmentSize);
    PutBe16(segment, kTcpChecksumOffset, AdjustChecksum(checksum, mss, kMaxSegmentSize));
    return;
  }
}

}  // namespace board::pppoe_ip
