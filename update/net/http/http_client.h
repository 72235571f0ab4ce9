// One GET over a kept-alive connection: the request, then the reply gathered segment by segment. A
// connection that the server has meanwhile closed is opened again once and the GET repeated.
#pragma once
#include <atomic>
#include <cstdint>
#include <string_view>

#include "update/net/http/byte_stream.h"
#include "update/net/http/http_message.h"

namespace update::net {

// A server that sends nothing for this long is given up.
inline constexpr uint32_t kHttpIdleTimeoutMs = 15000;
// One TCP receive fragment.
inline constexpr size_t kHttpSegmentBytes = 4096;

// Download_Progress reads this from the progress timer while the receive runs: expected size and received
// bytes, both 0 outside a receive.
struct DownloadProgress {
  std::atomic<uint64_t> expected{0};
  std::atomic<uint64_t> received{0};
};

struct HttpGetOptions {
  uint32_t idle_ms = kHttpIdleTimeoutMs;
  uint64_t max_body = kHttpMaxBodyBytes;
  DownloadProgress* progress = nullptr;
};

// HTTP_GET and HTTP_RecieveFile: `body` gets the reply's body on success. Failures: the reader's statuses
// (see HttpResponseReader::failure), EFI_INVALID_PARAMETER for a request that cannot be built, EFI_TIMEOUT
// for a silent server, EFI_CONNECTION_FIN for a connection closed mid-reply, or the stream's own status.
efi::Status HttpGet(ByteStream& stream, std::string_view host, std::string_view path, OwnedBytes* body,
                    const HttpGetOptions& options = {});

}  // namespace update::net
