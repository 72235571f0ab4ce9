// Numbers of PPP (RFC 1661, 1334, 1994, 1332, 1877) that the client's parts share.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "update/net/pppoe/pppoe_client.h"

namespace update::net::pppoe {

namespace protocol {
inline constexpr uint16_t kIp = 0x0021;
inline constexpr uint16_t kIpcp = 0x8021;
inline constexpr uint16_t kLcp = 0xC021;
inline constexpr uint16_t kPap = 0xC023;
inline constexpr uint16_t kChap = 0xC223;
}  // namespace protocol

// Codes of LCP and IPCP packets.
namespace code {
inline constexpr uint8_t kConfigureRequest = 1;
inline constexpr uint8_t kConfigureAck = 2;
inline constexpr uint8_t kConfigureNak = 3;
inline constexpr uint8_t kConfigureReject = 4;
inline constexpr uint8_t kTerminateRequest = 5;
inline constexpr uint8_t kTerminateAck = 6;
inline constexpr uint8_t kCodeReject = 7;
inline constexpr uint8_t kProtocolReject = 8;
inline constexpr uint8_t kEchoRequest = 9;
inline constexpr uint8_t kEchoReply = 10;
inline constexpr uint8_t kDiscardRequest = 11;
}  // namespace code

namespace pap_code {
inline constexpr uint8_t kAuthenticateRequest = 1;
inline constexpr uint8_t kAuthenticateAck = 2;
inline constexpr uint8_t kAuthenticateNak = 3;
}  // namespace pap_code

namespace chap_code {
inline constexpr uint8_t kChallenge = 1;
inline constexpr uint8_t kResponse = 2;
inline constexpr uint8_t kSuccess = 3;
inline constexpr uint8_t kFailure = 4;
}  // namespace chap_code
inline constexpr uint8_t kChapAlgorithmMd5 = 5;

namespace lcp_option {
inline constexpr uint8_t kMaximumReceiveUnit = 1;
inline constexpr uint8_t kAsyncControlCharacterMap = 2;
inline constexpr uint8_t kAuthenticationProtocol = 3;
inline constexpr uint8_t kQualityProtocol = 4;
inline constexpr uint8_t kMagicNumber = 5;
inline constexpr uint8_t kProtocolFieldCompression = 7;
inline constexpr uint8_t kAddressControlFieldCompression = 8;
inline constexpr uint8_t kFcsAlternatives = 9;
}  // namespace lcp_option

namespace ipcp_option {
inline constexpr uint8_t kIpAddress = 3;
inline constexpr uint8_t kPrimaryDnsAddress = 129;
inline constexpr uint8_t kSecondaryDnsAddress = 131;
}  // namespace ipcp_option

// Our LCP Configure-Request with the options asked at init: header, Maximum-Receive-Unit, Magic-Number.
inline constexpr uint16_t kLcpRequestBytes = 4 + 4 + 6;
// The RFC 1661 restart timer and counters.
inline constexpr uint32_t kRestartTicks = 3 * kTicksPerSecond;
inline constexpr uint32_t kMaxConfigure = 10;
// PADI and PADR resends, one per tick.
inline constexpr uint32_t kDiscoveryResends = 5;
// After our first LCP request, the whole session must be up within this.
inline constexpr uint32_t kSessionDeadlineTicks = 90 * kTicksPerSecond;
// A CHAP authenticator must challenge and decide within this once LCP is open.
inline constexpr uint32_t kChapWaitTicks = 30 * kTicksPerSecond;
// Smallest MRU that a peer's Nak may ask of us (RFC 1661's minimum for the link).
inline constexpr uint16_t kMinimumMru = 64;
// Our magic number when the clock happens to give 0 (0 means "none" on the wire).
inline constexpr uint32_t kFallbackMagic = 0x5A5A5A5A;

// Collect options for a Configure-Nak or -Reject in the LCP record's buffers; false (nothing added) when
// the option would not fit.
inline bool AddOption(OwnedBytes& buffer, uint16_t& length, std::span<const uint8_t> option) {
  if (option.size() > buffer.size() - length) return false;
  memcpy(buffer.data() + length, option.data(), option.size());
  length = uint16_t(length + option.size());
  return true;
}
inline bool AddToNak(LCPService& lcp, std::span<const uint8_t> option) {
  lcp.reply_flags |= reply_flag::kNakPending;
  return AddOption(lcp.nak_buffer, lcp.nak_length, option);
}
inline bool AddToReject(LCPService& lcp, std::span<const uint8_t> option) {
  lcp.reply_flags |= reply_flag::kRejectPending;
  return AddOption(lcp.reject_buffer, lcp.reject_length, option);
}
inline void ClearReplies(LCPService& lcp) {
  lcp.reply_flags = 0;
  lcp.nak_length = lcp.reject_length = 0;
}

inline uint16_t Be16(std::span<const uint8_t> b) { return uint16_t(b[0] << 8 | b[1]); }
inline uint32_t Be32(std::span<const uint8_t> b) {
  return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}
inline void PutBe32(uint8_t* at, uint32_t v) {
  at[0] = uint8_t(v >> 24), at[1] = uint8_t(v >> 16), at[2] = uint8_t(v >> 8), at[3] = uint8_t(v);
}
// Clears memory that held a secret, in a way the compiler keeps.
inline void Wipe(void* p, size_t n) {
  volatile uint8_t* b = static_cast<volatile uint8_t*>(p);
  for (size_t i = 0; i < n; i++) b[i] = 0;
}

}  // namespace update::net::pppoe
