#include "update/net/dns/dns_client.h"

#include "update/net/net_log.h"

namespace update::net {

efi::Status ResolveHost(DatagramChannel& channel, std::string_view host, const efi::Time& now,
                        Ipv4Address* out) {
  uint16_t id = MakeDnsTransactionId(now);
  Log("DNS_GetIPbyName TransactionID = %X\n", id);
  uint8_t query[kDnsQueryBytes];
  size_t length = BuildDnsQuery(host, id, query);
  if (length == 0) {
    Log("DNS: host name cannot be asked\n");
    return EFI_INVALID_PARAMETER;
  }
  efi::Status status = channel.Send({query, length});
  if (efi::IsError(status)) {
    Log("DNSTransmit Fail\n");
    return status;
  }
  uint8_t answer[kDnsAnswerBytes];
  size_t received = 0;
  status = channel.Receive(answer, &received, kDnsAnswerTimeoutMs);
  if (efi::IsError(status)) {
    Log("DNS Receive Fail: %llx\n", (unsigned long long)status);
    return status;
  }
  Log("DNS answer of %zu bytes\n", received);
  return ParseDnsAnswer({query, length}, {answer, received}, out);
}

}  // namespace update::net
