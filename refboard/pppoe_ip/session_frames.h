// The frame rewriting that carries IPv4 over a PPPoE session, as pure functions over byte spans:
//  - outgoing IPv4 becomes a session frame to the concentrator: its Ethernet header, the PPPoE session header
//    with our session id, and the PPP protocol 0x0021 in front of the IP packet (8 bytes more);
//  - an incoming session frame from the concentrator with that id and protocol becomes an ordinary Ethernet
//    IPv4 frame again, from the concentrator to us;
//  - the stack's ARP request for any next hop is answered with the concentrator's address, so that children
//    with a host mask and no route still have somewhere to send;
//  - TCP segments that open a connection have their MSS option lowered to fit the session's 1492-byte MTU.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace board::pppoe_ip {

inline constexpr size_t kMacBytes = 6;
inline constexpr size_t kEthernetHeaderBytes = 14;
inline constexpr size_t kSessionHeaderBytes = 8;  // the PPPoE header (6) and the PPP protocol field (2)
inline constexpr size_t kSessionMtu = 1492;
inline constexpr size_t kMaxSessionFrameBytes = kEthernetHeaderBytes + kSessionHeaderBytes + kSessionMtu;
inline constexpr size_t kArpFrameBytes = kEthernetHeaderBytes + 28;
inline constexpr uint16_t kEtherTypeIpv4 = 0x0800;
inline constexpr uint16_t kEtherTypeArp = 0x0806;
inline constexpr uint16_t kEtherTypeSession = 0x8864;
inline constexpr uint16_t kMaxSegmentSize = kSessionMtu - 40;  // IPv4 and TCP headers without options

using Mac = std::array<uint8_t, 6>;

struct SessionLink {
  Mac client{};  // our card's address
  Mac server{};  // the concentrator's
  uint16_t session_id = 0;
};

// The session that the published link record describes; nullopt while it is down or when the record is not
// one that this module understands.
std::optional<SessionLink> ReadLink(std::span<const uint8_t> record);

// The EtherType of a whole Ethernet frame (0 when it is too short).
uint16_t EtherTypeOf(std::span<const uint8_t> frame);

// Writes the session frame that carries `ip_packet` into `out`; returns its size, or 0 when the packet is
// not a well-formed IPv4 packet, does not fit the session's MTU, or `out` is too small. Bytes after the IP
// packet's own length (Ethernet padding) are left out.
size_t WrapIpv4(const SessionLink& link, std::span<const uint8_t> ip_packet, std::span<uint8_t> out);

// Turns a session frame from the concentrator that carries IPv4 into an Ethernet IPv4 frame, in place, and
// returns its new size; 0 (the frame untouched) for anything else.
size_t UnwrapIpv4(const SessionLink& link, std::span<uint8_t> frame);

// The reply to an ARP request from us (its Ethernet payload) for another address: the concentrator's
// address answers for it. Returns the reply frame's size in `out`, 0 when the request gets no answer
// (not a request, not ours, a probe or an announcement of our own address).
size_t AnswerArp(const SessionLink& link, std::span<const uint8_t> arp, std::span<uint8_t> out);

// Lowers the MSS option of a TCP segment with SYN set to kMaxSegmentSize, keeping its checksum right.
// Anything else, and a malformed packet, is left alone.
void ClampSegmentSize(std::span<uint8_t> ip_packet);

}  // namespace board::pppoe_ip
