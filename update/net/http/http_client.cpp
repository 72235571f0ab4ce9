#include "update/net/http/http_client.h"

#include "update/net/net_log.h"

namespace update::net {
namespace {

// The connection may have been closed by the server since the last request: one fresh try.
constexpr int kHttpAttempts = 2;

struct ProgressScope {
  DownloadProgress* progress;
  void Set(uint64_t expected, uint64_t received) {
    if (!progress) return;
    progress->expected = expected;
    progress->received = received;
  }
  ~ProgressScope() { Set(0, 0); }
};

efi::Status ReceiveReply(ByteStream& stream, HttpResponseReader& reader, const HttpGetOptions& options,
                         ProgressScope& progress) {
  uint8_t segment[kHttpSegmentBytes];
  for (;;) {
    size_t received = 0;
    efi::Status status = stream.Receive(segment, &received, options.idle_ms);
    if (efi::IsError(status)) {
      Log("HTTP Receive Fail: %llx\n", (unsigned long long)status);
      return status;
    }
    switch (reader.Feed({segment, received})) {
      case HttpResponseReader::Progress::kDone:
        return EFI_SUCCESS;
      case HttpResponseReader::Progress::kFailed:
        return reader.failure();
      case HttpResponseReader::Progress::kNeedMore:
        progress.Set(reader.content_length(), reader.received());
        break;
    }
  }
}

}  // namespace

efi::Status HttpGet(ByteStream& stream, std::string_view host, std::string_view path, OwnedBytes* body,
                    const HttpGetOptions& options) {
  char request[kHttpRequestBytes];
  size_t length = BuildHttpRequest(host, path, request);
  if (length == 0) {
    Log("GET Fail: request does not fit\n");
    return EFI_INVALID_PARAMETER;
  }
  ProgressScope progress{options.progress};
  efi::Status status = EFI_NOT_STARTED;
  for (int attempt = 0; attempt < kHttpAttempts; attempt++) {
    if (!stream.IsConnected()) EFI_TRY(stream.Connect());
    Log("TransferData = %.*s\n", int(length), request);
    status = stream.Send({reinterpret_cast<const uint8_t*>(request), length});
    HttpResponseReader reader(options.max_body);
    if (!efi::IsError(status)) status = ReceiveReply(stream, reader, options, progress);
    Log("ReceiveFile fin, Status = %llx\n", (unsigned long long)status);
    if (!efi::IsError(status)) {
      *body = reader.TakeBody();
      return EFI_SUCCESS;
    }
    // Whatever went wrong, this connection is no longer in a known state.
    stream.Close();
    // A kept connection that the server has closed fails the send or the first receive, in whatever way the
    // stack reports it; a silent server is not that.
    bool closed_before_reply = !reader.started() && status != EFI_TIMEOUT;
    if (!closed_before_reply) return status;
    Log("HTTP: connection closed by the server, connecting again\n");
  }
  return status;
}

}  // namespace update::net
