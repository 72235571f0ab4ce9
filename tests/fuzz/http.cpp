// A web server's reply, arriving in segments whose sizes the input's own bytes give.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "update/net/http/http_message.h"
#include "update/net/net_log.h"

// Feeds the input to one response reader piece by piece, and stops at the end or as soon as the
// reader reports anything but a need for more.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (update::net::SetLogSink([](const char*) {}), true);
  (void)quiet;
  std::vector<uint8_t> reply(data, data + size);
  auto reader = std::make_unique<update::net::HttpResponseReader>(1 << 20);
  size_t at = 0;
  while (at < reply.size()) {
    // The length byte is itself part of the segment: 65 gives 1 + 65 % 64 = 2 bytes. The added 1
    // keeps the loop advancing.
    size_t n = std::min<size_t>(1 + reply[at] % 64, reply.size() - at);
    if (reader->Feed(std::span<const uint8_t>(reply).subspan(at, n)) !=
        update::net::HttpResponseReader::Progress::kNeedMore)
      break;
    at += n;
  }
  return 0;
}
