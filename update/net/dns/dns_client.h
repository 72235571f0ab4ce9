// GetIPbyName: one A query to the configured resolver, one answer awaited.
#pragma once
#include <string_view>

#include "update/net/dns/datagram_channel.h"
#include "update/net/dns/dns_message.h"

namespace update::net {

// A resolver that does not answer within this is given up (the caller may try another).
inline constexpr uint32_t kDnsAnswerTimeoutMs = 10000;
// Answers beyond this are cut; the one A record that is used comes first in practice.
inline constexpr size_t kDnsAnswerBytes = 512;

// `now` seeds the transaction id. EFI_INVALID_PARAMETER for a name that cannot be asked, EFI_NO_RESPONSE for
// a silent resolver, else the statuses of ParseDnsAnswer.
efi::Status ResolveHost(DatagramChannel& channel, std::string_view host, const efi::Time& now,
                        Ipv4Address* out);

}  // namespace update::net
