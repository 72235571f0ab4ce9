// A resolver's answer to our query.
#include <cstdint>
#include <vector>

#include "update/net/dns/dns_message.h"
#include "update/net/net_log.h"

// Builds one fixed query, numbered 0x1234, then parses the raw input as its answer; the static's
// initialiser installs the empty log sink once per process, not per input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (update::net::SetLogSink([](const char*) {}), true);
  (void)quiet;
  uint8_t query[update::net::kDnsQueryBytes];
  size_t n = update::net::BuildDnsQuery("bios.update.invalid", 0x1234, query);
  std::vector<uint8_t> response(data, data + size);
  update::net::Ipv4Address out;
  efi::Ignore(update::net::ParseDnsAnswer({query, n}, response, &out));
  return 0;
}
