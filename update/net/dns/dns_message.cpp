#include "update/net/dns/dns_message.h"

#include <algorithm>

#include "platform/byte_reader.h"
#include "update/net/net_log.h"

namespace update::net {
namespace {

constexpr size_t kHeaderBytes = 12;
constexpr size_t kMaxLabelChars = 63;
constexpr uint16_t kFlagRecursionDesired = 0x0100;
constexpr uint16_t kFlagResponse = 0x8000;
constexpr uint16_t kFlagRecursionAvailable = 0x0080;
constexpr uint16_t kOpcodeMask = 0x7800;
constexpr uint16_t kResponseCodeMask = 0x000F;
constexpr uint16_t kTypeA = 1;
constexpr uint16_t kClassIn = 1;
constexpr size_t kARecordBytes = 4;
// A label length byte with both top bits set starts a 2-byte compression pointer.
constexpr uint8_t kPointerBits = 0xC0;
// Question type and class after the name.
constexpr size_t kQuestionTailBytes = 4;
// Type, class, time to live, data length.
constexpr size_t kRecordFixedBytes = 10;

void PutBe16(uint8_t* at, uint16_t v) { at[0] = uint8_t(v >> 8), at[1] = uint8_t(v); }

// Moves past a name in an answer: labels up to a zero byte or a compression pointer.
bool SkipName(platform::ByteReader& r) {
  for (;;) {
    uint8_t length = r.U8();
    if (!r.ok()) return false;
    if (length == 0) return true;
    if ((length & kPointerBits) == kPointerBits) return r.Skip(1);
    if ((length & kPointerBits) != 0) return false;  // reserved label types
    if (!r.Skip(length)) return false;
  }
}

}  // namespace

uint16_t MakeDnsTransactionId(const efi::Time& now) {
  uint32_t id = (uint32_t(now.minute) * 256 + now.second) ^ (uint32_t(now.year) * 128) ^ now.nanosecond;
  return uint16_t(id);
}

size_t BuildDnsQuery(std::string_view host, uint16_t id, std::span<uint8_t, kDnsQueryBytes> out) {
  uint8_t* q = out.data();
  PutBe16(q, id);
  PutBe16(q + 2, kFlagRecursionDesired);
  PutBe16(q + 4, 1);  // one question
  PutBe16(q + 6, 0), PutBe16(q + 8, 0), PutBe16(q + 10, 0);
  size_t at = kHeaderBytes;
  while (true) {
    size_t dot = host.find('.');
    std::string_view label = host.substr(0, dot);
    if (label.empty() || label.size() > kMaxLabelChars) return 0;
    if (at + 1 + label.size() + 1 + kQuestionTailBytes > out.size()) return 0;
    q[at++] = uint8_t(label.size());
    for (char c : label) {
      if (uint8_t(c) <= ' ' || uint8_t(c) >= 0x7F) return 0;
      q[at++] = uint8_t(c);
    }
    if (dot == std::string_view::npos) break;
    host.remove_prefix(dot + 1);
  }
  q[at++] = 0;
  PutBe16(q + at, kTypeA);
  PutBe16(q + at + 2, kClassIn);
  return at + kQuestionTailBytes;
}

efi::Status ParseDnsAnswer(std::span<const uint8_t> query, std::span<const uint8_t> response,
                           Ipv4Address* out) {
  platform::ByteReader q(query), r(response);
  if (q.Be16() != r.Be16() || !r.ok()) {
    Log("Transaction ID wrong!\n");
    return EFI_PROTOCOL_ERROR;
  }
  uint16_t flags = r.Be16();
  if (!(flags & kFlagResponse) || (flags & kOpcodeMask) || !(flags & kFlagRecursionAvailable) ||
      (flags & kResponseCodeMask)) {
    Log("Query error: not standard query!\n");
    return EFI_PROTOCOL_ERROR;
  }
  q.Skip(2);
  uint16_t questions = r.Be16();
  if (questions != q.Be16() || !r.ok()) {
    Log("question count wrong!\n");
    return EFI_PROTOCOL_ERROR;
  }
  uint16_t answers = r.Be16();
  r.Skip(4), q.Skip(6);  // authority and additional counts
  if (q.remaining() < kQuestionTailBytes) return EFI_INVALID_PARAMETER;
  std::span<const uint8_t> asked = q.Bytes(q.remaining() - kQuestionTailBytes);
  std::span<const uint8_t> echoed = r.Bytes(asked.size());
  if (!q.ok() || !r.ok() || !std::equal(asked.begin(), asked.end(), echoed.begin())) {
    Log("question query wrong!\n");
    return EFI_PROTOCOL_ERROR;
  }
  uint16_t type = r.Be16(), klass = r.Be16();
  if (type != kTypeA || klass != kClassIn || !r.ok()) {
    Log("Not Type A,Class IN!\n");
    return EFI_PROTOCOL_ERROR;
  }
  for (uint16_t i = 0; i < answers; i++) {
    if (!SkipName(r) || !r.Fits(r.position(), kRecordFixedBytes)) break;
    type = r.Be16(), klass = r.Be16();
    r.Skip(4);  // time to live
    uint16_t length = r.Be16();
    std::span<const uint8_t> data = r.Bytes(length);
    if (!r.ok()) break;
    Log("AnswerLen = %d\n", length);
    if (type == kTypeA && klass == kClassIn && length == kARecordBytes) {
      for (size_t b = 0; b < kARecordBytes; b++) out->bytes[b] = data[b];
      Log("RemoteIP = %d.%d.%d.%d\n", data[0], data[1], data[2], data[3]);
      return EFI_SUCCESS;
    }
  }
  Log("no IP answer!\n");
  return EFI_NOT_FOUND;
}

}  // namespace update::net
