// HTTP/1.1 as the update client speaks it: one fixed GET request, and a response reader fed with the
// segments as they arrive. Only "200" with a Content-Length and an unencoded body is taken.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/uefi/base.h"
#include "update/net/owned_bytes.h"

namespace update::net {

inline constexpr size_t kHttpRequestBytes = 1024;
inline constexpr uint16_t kHttpPort = 80;
// The status line and the header fields must arrive within this many bytes.
inline constexpr size_t kHttpMaxHeaderBytes = 8192;
// The archive holds one BIOS image; a reply that announces more is not read.
inline constexpr uint64_t kHttpMaxBodyBytes = 64ull << 20;

// Fills `out` with the GET request for `path` on `host` and returns its length; 0 when either holds a
// control character or a blank, is empty, or the request does not fit.
size_t BuildHttpRequest(std::string_view host, std::string_view path, std::span<char, kHttpRequestBytes> out);

class HttpResponseReader {
 public:
  enum class Progress { kNeedMore, kDone, kFailed };

  explicit HttpResponseReader(uint64_t max_body = kHttpMaxBodyBytes) : max_body_(max_body) {}

  // Takes the next received segment. After kDone or kFailed further segments are ignored.
  Progress Feed(std::span<const uint8_t> segment);

  Progress progress() const { return progress_; }
  // Why the reply was refused: EFI_NOT_FOUND for a status other than 200, EFI_PROTOCOL_ERROR for a reply
  // that is not HTTP or has no usable length, EFI_UNSUPPORTED for an encoded or chunked body,
  // EFI_BAD_BUFFER_SIZE above the size cap, EFI_OUT_OF_RESOURCES.
  efi::Status failure() const { return failure_; }
  int status_code() const { return status_code_; }
  // True once any byte of the reply came.
  bool started() const { return started_; }
  uint64_t content_length() const { return content_length_; }
  uint64_t received() const { return received_; }
  // The body, once kDone.
  OwnedBytes TakeBody() { return static_cast<OwnedBytes&&>(body_); }

 private:
  Progress Fail(efi::Status why);
  Progress ParseHeader(std::string_view header);
  Progress TakeBodyBytes(std::span<const uint8_t> bytes);

  uint64_t max_body_;
  Progress progress_ = Progress::kNeedMore;
  efi::Status failure_ = EFI_SUCCESS;
  bool started_ = false;
  int status_code_ = 0;
  char header_[kHttpMaxHeaderBytes];
  size_t header_size_ = 0;
  bool in_body_ = false;
  uint64_t content_length_ = 0;
  uint64_t received_ = 0;
  OwnedBytes body_;
};

}  // namespace update::net
