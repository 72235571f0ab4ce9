#include "update/net/http/http_message.h"

#include <cstring>

#include "update/net/net_log.h"

namespace update::net {
namespace {

constexpr std::string_view kEndOfHeader = "\r\n\r\n";
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kStatusPrefix = "HTTP/1.";
constexpr int kStatusOk = 200;
constexpr size_t kStatusDigits = 3;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c | 0x20) : c; }
bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}
// Only printable characters other than the blank may stand in the request line and the host field.
bool IsRequestText(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (uint8_t(c) <= ' ' || uint8_t(c) >= 0x7F) return false;
  return true;
}
// A whole decimal number: digits only, no sign, no overflow.
bool ParseLength(std::string_view s, uint64_t* value) {
  if (s.empty()) return false;
  uint64_t v = 0;
  for (char c : s)
    if (!IsDigit(c) || __builtin_mul_overflow(v, 10u, &v) || __builtin_add_overflow(v, uint64_t(c - '0'), &v))
      return false;
  *value = v;
  return true;
}

}  // namespace

size_t BuildHttpRequest(std::string_view host, std::string_view path,
                        std::span<char, kHttpRequestBytes> out) {
  if (!IsRequestText(host) || !IsRequestText(path)) return 0;
  const std::string_view parts[] = {"GET ",
                                    path,
                                    " HTTP/1.1\r\n",
                                    "Accept: */*\r\n",
                                    "Accept-Encoding: gzip, deflate\r\n",
                                    "Host: ",
                                    host,
                                    "\r\n",
                                    "Connection: Keep-Alive\r\n",
                                    "\r\n"};
  size_t at = 0;
  for (std::string_view part : parts) {
    if (part.size() >= out.size() - at) return 0;  // room for the closing zero too
    memcpy(out.data() + at, part.data(), part.size());
    at += part.size();
  }
  out[at] = 0;
  return at;
}

HttpResponseReader::Progress HttpResponseReader::Fail(efi::Status why) {
  failure_ = why;
  body_.Reset();
  return progress_ = Progress::kFailed;
}

HttpResponseReader::Progress HttpResponseReader::Feed(std::span<const uint8_t> segment) {
  if (progress_ != Progress::kNeedMore || segment.empty()) return progress_;
  started_ = true;
  if (in_body_) return TakeBodyBytes(segment);

  // Gather the header: the end marker may be split across segments, so search from a little before the
  // bytes just added.
  size_t before = header_size_;
  size_t take =
      segment.size() < sizeof header_ - header_size_ ? segment.size() : sizeof header_ - header_size_;
  memcpy(header_ + header_size_, segment.data(), take);
  header_size_ += take;
  std::string_view gathered(header_, header_size_);
  size_t from = before >= kEndOfHeader.size() ? before - (kEndOfHeader.size() - 1) : 0;
  size_t end = gathered.find(kEndOfHeader, from);
  if (end == std::string_view::npos) {
    if (header_size_ == sizeof header_) {
      Log("HTTP header longer than %zu bytes\n", sizeof header_);
      return Fail(EFI_PROTOCOL_ERROR);
    }
    return progress_;
  }
  if (ParseHeader(gathered.substr(0, end)) == Progress::kFailed) return progress_;
  in_body_ = true;
  // What followed the header in the gathered bytes, then the rest of this segment.
  size_t body_in_header = header_size_ - (end + kEndOfHeader.size());
  TakeBodyBytes({reinterpret_cast<const uint8_t*>(header_) + end + kEndOfHeader.size(), body_in_header});
  if (progress_ == Progress::kNeedMore && take < segment.size()) TakeBodyBytes(segment.subspan(take));
  return progress_;
}

HttpResponseReader::Progress HttpResponseReader::ParseHeader(std::string_view header) {
  size_t line_end = header.find(kLineEnd);
  std::string_view status_line = header.substr(0, line_end);
  // "HTTP/1.x 200 OK"
  if (status_line.size() < kStatusPrefix.size() + 2 + kStatusDigits ||
      status_line.substr(0, kStatusPrefix.size()) != kStatusPrefix ||
      !IsDigit(status_line[kStatusPrefix.size()]) || status_line[kStatusPrefix.size() + 1] != ' ') {
    Log("HTTP: no status line\n");
    return Fail(EFI_PROTOCOL_ERROR);
  }
  std::string_view code = status_line.substr(kStatusPrefix.size() + 2, kStatusDigits);
  status_code_ = 0;
  for (char c : code) {
    if (!IsDigit(c)) return Fail(EFI_PROTOCOL_ERROR);
    status_code_ = status_code_ * 10 + (c - '0');
  }
  Log("HTTP status %d\n", status_code_);
  if (status_code_ != kStatusOk) return Fail(EFI_NOT_FOUND);

  bool has_length = false;
  while (line_end != std::string_view::npos) {
    header.remove_prefix(line_end + kLineEnd.size());
    line_end = header.find(kLineEnd);
    std::string_view line = header.substr(0, line_end);
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view name = line.substr(0, colon), value = Trim(line.substr(colon + 1));
    if (EqualsNoCase(name, "Content-Length")) {
      uint64_t length;
      if (!ParseLength(value, &length) || (has_length && length != content_length_)) {
        Log("HTTP: bad Content-Length\n");
        return Fail(EFI_PROTOCOL_ERROR);
      }
      content_length_ = length;
      has_length = true;
    } else if ((EqualsNoCase(name, "Transfer-Encoding") || EqualsNoCase(name, "Content-Encoding")) &&
               !EqualsNoCase(value, "identity")) {
      Log("HTTP: encoded reply (%.*s)\n", int(name.size()), name.data());
      return Fail(EFI_UNSUPPORTED);
    }
  }
  if (!has_length) {
    Log("HTTP: reply without Content-Length\n");
    return Fail(EFI_PROTOCOL_ERROR);
  }
  Log("MediaDataSize = %llu\n", (unsigned long long)content_length_);
  if (content_length_ > max_body_) return Fail(EFI_BAD_BUFFER_SIZE);
  // The body is allocated once, at the length the server announced.
  if (!body_.Allocate(content_length_)) return Fail(EFI_OUT_OF_RESOURCES);
  if (content_length_ == 0) progress_ = Progress::kDone;
  return progress_;
}

HttpResponseReader::Progress HttpResponseReader::TakeBodyBytes(std::span<const uint8_t> bytes) {
  uint64_t room = content_length_ - received_;
  size_t take = bytes.size() < room ? bytes.size() : size_t(room);
  if (take) memcpy(body_.data() + received_, bytes.data(), take);
  received_ += take;
  if (take < bytes.size()) Log("HTTP: %zu bytes past Content-Length dropped\n", bytes.size() - take);
  if (received_ == content_length_) progress_ = Progress::kDone;
  return progress_;
}

}  // namespace update::net
