// DNS queries and answers as pure functions over bytes: one question, type A, class IN, recursion desired.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/uefi/base.h"

namespace update::net {

// The query is built in a buffer of this size.
inline constexpr size_t kDnsQueryBytes = 128;
inline constexpr uint16_t kDnsPort = 53;

struct Ipv4Address {
  uint8_t bytes[4];
  constexpr bool operator==(const Ipv4Address&) const = default;
};
static_assert(sizeof(Ipv4Address) == 4);

// MakeDnsTransactionId: ((minute * 256 + second) XOR (year * 128) XOR nanosecond), low 16 bits.
uint16_t MakeDnsTransactionId(const efi::Time& now);

// Fills `out` with the query for `host` and returns its length; 0 when the name has an empty label, a label
// longer than 63 characters, or does not fit the buffer.
size_t BuildDnsQuery(std::string_view host, uint16_t id, std::span<uint8_t, kDnsQueryBytes> out);

// ParseDnsAnswer: the first A record of a response to `query`. EFI_PROTOCOL_ERROR for a datagram that is not
// the answer to this query (id, response bit, question), EFI_NOT_FOUND when it has no usable A record.
efi::Status ParseDnsAnswer(std::span<const uint8_t> query, std::span<const uint8_t> response,
                           Ipv4Address* out);

}  // namespace update::net
