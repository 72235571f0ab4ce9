/*
 * Checks the DNS client against messages assembled byte by byte. Query builds a question with a
 * fixed id, and Response reuses that question behind a new header and appends the given records,
 * so an answer fits the query unless a test bends one part of it. Parse then pairs the response
 * with a freshly built query. The last test runs a whole lookup through ScriptedResolver, which
 * remembers the datagram sent and answers with the same id.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "update/net/dns/dns_client.h"

namespace {

using Bytes = std::vector<uint8_t>;
using update::net::Ipv4Address;
constexpr uint16_t kId = 0xBEEF;

// Trims the buffer to the length the builder reports. A refused host gives length 0 and so an
// empty vector, which the tests read as refusal.
Bytes Query(const std::string& host) {
  std::array<uint8_t, update::net::kDnsQueryBytes> buffer{};
  size_t n = update::net::BuildDnsQuery(host, kId, buffer);
  return Bytes(buffer.begin(), buffer.begin() + n);
}

// The defaults are a usable A record: the name C0 0C is a compression pointer to offset 12, where
// the question's name starts right after the header. Tests override just the field they are about.
struct Record {
  Bytes name = {0xC0, 0x0C};
  uint16_t type = 1, klass = 1;
  Bytes data = {192, 0, 2, 80};
};

void Be16(Bytes& b, uint32_t v) { b.insert(b.end(), {uint8_t(v >> 8), uint8_t(v)}); }

// A response to Query("bios.update.invalid") as a server would send it.
Bytes Response(std::vector<Record> answers, uint16_t flags = 0x8180, uint16_t id = kId,
               int answer_count = -1) {
  Bytes query = Query("bios.update.invalid");
  Bytes b;
  // Header order is id, flags, question count, answer count. A negative answer_count means the
  // real number of records; another value lets the header claim more than the message holds.
  Be16(b, id), Be16(b, flags), Be16(b, 1), Be16(b, answer_count < 0 ? answers.size() : answer_count);
  Be16(b, 0), Be16(b, 0);
  b.insert(b.end(), query.begin() + 12, query.end());
  for (const Record& r : answers) {
    b.insert(b.end(), r.name.begin(), r.name.end());
    Be16(b, r.type), Be16(b, r.klass), Be16(b, 0), Be16(b, 60), Be16(b, r.data.size());
    b.insert(b.end(), r.data.begin(), r.data.end());
  }
  return b;
}

efi::Status Parse(const Bytes& response, Ipv4Address* out) {
  return update::net::ParseDnsAnswer(Query("bios.update.invalid"), response, out);
}

TEST(Dns, BuildsTheQuery) {
  Bytes q = Query("abcde.fghijkl.mno");
  ASSERT_EQ(q.size(), 35u);  // 12 + 18 + 5
  EXPECT_EQ(Bytes(q.begin(), q.begin() + 13), (Bytes{0xBE, 0xEF, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 5}));
  EXPECT_EQ(Bytes(q.end() - 5, q.end()), (Bytes{0, 0, 1, 0, 1}));
  // These cover an empty name, empty labels, a space, and a label of 64 bytes where DNS allows 63.
  const std::string refused[] = {
      "", "a..b", ".a", "a.", "has space.invalid", std::string(64, 'a') + ".invalid"};
  for (const std::string& host : refused) EXPECT_TRUE(Query(host).empty()) << host;
  std::string longest;
  while (longest.size() < 120) longest += "abcdefghi.";
  EXPECT_TRUE(Query(longest + "x").empty());  // past the 128-byte buffer
}

TEST(Dns, TakesTheFirstUsableARecord) {
  Record cname{.type = 5, .data = {3, 'w', 'w', 'w', 0xC0, 0x0C}};
  Record wrong_class{.klass = 3, .data = {10, 0, 0, 1}};
  Record aaaa{.type = 28, .data = Bytes(16, 0xFE)};
  Record long_a{.data = Bytes(0x80, 1)};  // an A record of the wrong length is skipped whole
  // The record is named just "bios", not the full host, and is still accepted, so the parser must
  // not insist that a record's name equals the question's.
  Record plain_name{.name = {4, 'b', 'i', 'o', 's', 0}, .data = {192, 0, 2, 81}};
  struct Case {
    const char* what;
    Bytes response;
    Ipv4Address address;
  } cases[] = {
      {"one answer", Response({Record{}}), {192, 0, 2, 80}},
      {"cname first", Response({cname, Record{}}), {192, 0, 2, 80}},
      {"class must match too", Response({wrong_class, aaaa, long_a, Record{}}), {192, 0, 2, 80}},
      {"uncompressed name", Response({plain_name}), {192, 0, 2, 81}},
      {"recursion desired cleared", Response({Record{}}, 0x8080), {192, 0, 2, 80}},
  };
  for (const Case& c : cases) {
    Ipv4Address out{};
    EXPECT_EQ(Parse(c.response, &out), EFI_SUCCESS) << c.what;
    EXPECT_EQ(out, c.address) << c.what;
  }
}

TEST(Dns, RefusesHostileOrWrongAnswers) {
  Bytes own_query = Query("bios.update.invalid");
  Bytes other_question = Response({Record{}});
  other_question[13] = 'B';
  Bytes question_type_ns = Response({});
  // The encoded name takes 21 bytes (1+4, 1+6, 1+7 and the root byte), so offset 34 is the low
  // byte of the question type. With no answers present, skipping the question check would show as
  // EFI_NOT_FOUND instead.
  question_type_ns[12 + 21 + 1] = 2;
  struct Case {
    const char* what;
    Bytes response;
    efi::Status expected;
  } cases[] = {
      {"our own query echoed", own_query, EFI_PROTOCOL_ERROR},
      {"response bit clear", Response({Record{}}, 0x0180), EFI_PROTOCOL_ERROR},
      {"recursion not available", Response({Record{}}, 0x8100), EFI_PROTOCOL_ERROR},
      {"name error", Response({}, 0x8183), EFI_PROTOCOL_ERROR},
      {"id high byte differs", Response({Record{}}, 0x8180, 0xBFEF), EFI_PROTOCOL_ERROR},
      {"id low byte differs", Response({Record{}}, 0x8180, 0xBEEE), EFI_PROTOCOL_ERROR},
      {"another question", other_question, EFI_PROTOCOL_ERROR},
      {"question type", question_type_ns, EFI_PROTOCOL_ERROR},
      {"no answers", Response({}), EFI_NOT_FOUND},
      {"only a cname", Response({Record{.type = 5, .data = {0xC0, 0x0C}}}), EFI_NOT_FOUND},
      {"a record of 16 bytes", Response({Record{.data = Bytes(16, 7)}}), EFI_NOT_FOUND},
      {"answer count past the data", Response({}, 0x8180, kId, 0xFFFF), EFI_NOT_FOUND},
      {"name label loop guard", Response({Record{.name = {0x80, 1}}}), EFI_NOT_FOUND},
  };
  for (const Case& c : cases) {
    // Starts from a recognisable address, because a failed parse must leave the output untouched.
    Ipv4Address out{1, 1, 1, 1};
    EXPECT_EQ(Parse(c.response, &out), c.expected) << c.what;
    EXPECT_EQ(out, (Ipv4Address{1, 1, 1, 1})) << c.what;
  }
}

TEST(Dns, EveryTruncationOfAGoodAnswerFails) {
  Bytes good = Response({Record{.type = 5, .data = {0xC0, 0x0C}}, Record{}});
  for (size_t n = 0; n < good.size(); n++) {
    Bytes cut(good.begin(), good.begin() + n);  // its own allocation, so a read past it is caught
    Ipv4Address out{};
    EXPECT_TRUE(efi::IsError(Parse(cut, &out))) << n;
  }
}

TEST(Dns, TransactionIdComesFromTheClock) {
  efi::Time t{
      .year = 2026, .month = 12, .day = 29, .hour = 1, .minute = 7, .second = 16, .nanosecond = 123456789};
  // The id keeps the low 16 bits: 0x0710 ^ 0xF500 ^ 0xCD15 = 0x3F05. One second later the first
  // term is 0x0711 and the id 0x3F04.
  EXPECT_EQ(update::net::MakeDnsTransactionId(t), uint16_t((7 * 256 + 16) ^ (2026 * 128) ^ 123456789));
  t.second++;
  EXPECT_NE(update::net::MakeDnsTransactionId(t), uint16_t((7 * 256 + 16) ^ (2026 * 128) ^ 123456789));
}

}  // namespace

namespace {

class ScriptedResolver final : public update::net::DatagramChannel {
 public:
  bool silent = false;
  Bytes sent;
  efi::Status Send(std::span<const uint8_t> datagram) override {
    sent.assign(datagram.begin(), datagram.end());
    return EFI_SUCCESS;
  }
  efi::Status Receive(std::span<uint8_t> buffer, size_t* received, uint32_t) override {
    if (silent) return EFI_NO_RESPONSE;
    // Answers whatever was asked, with the id that was asked.
    Bytes answer = Response({Record{}}, 0x8180, uint16_t(sent[0] << 8 | sent[1]));
    memcpy(buffer.data(), answer.data(), answer.size());
    *received = answer.size();
    return EFI_SUCCESS;
  }
};

TEST(Dns, ResolvesThroughTheChannel) {
  efi::Time now{.year = 2026, .minute = 3, .second = 4, .nanosecond = 5};
  ScriptedResolver resolver;
  Ipv4Address out{};
  EXPECT_EQ(update::net::ResolveHost(resolver, "bios.update.invalid", now, &out), EFI_SUCCESS);
  EXPECT_EQ(out, (Ipv4Address{192, 0, 2, 80}));
  EXPECT_EQ(resolver.sent[0] << 8 | resolver.sent[1], update::net::MakeDnsTransactionId(now));
  resolver.silent = true;
  EXPECT_EQ(update::net::ResolveHost(resolver, "bios.update.invalid", now, &out), EFI_NO_RESPONSE);
  // The resolver is still silent here, so the different status shows that the name itself was
  // refused.
  EXPECT_EQ(update::net::ResolveHost(resolver, "bad..name", now, &out), EFI_INVALID_PARAMETER);
}

}  // namespace
