/*
 * Checks that a status code report carrying a debug string is recognised, and that its text comes
 * out as terminated 8-bit characters. Record lays out the raw bytes, ParseDebugStringReport turns
 * them into a StringReport or refuses them, and Text runs CopyReportText on the result. The
 * truncation test skips the parser and fills the StringReport by hand.
 */
#include "refboard/debuglog/report_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A report record as a driver builds it: header, string type, pointer to the text, 8 zero bytes.
std::vector<uint8_t> Record(efi::StatusCodeStringType type, const void* text,
                            const efi::Guid& guid = efi::kStatusCodeDataTypeStringGuid, uint16_t size = 20) {
  // The 20-byte header is followed by 20 bytes of data: 4 of type, 8 of address and 8 left zero.
  // The default size of 20 counts only that data.
  std::vector<uint8_t> b(40, 0);
  efi::StatusCodeData header{20, size, guid};
  std::memcpy(b.data(), &header, sizeof header);
  std::memcpy(b.data() + 20, &type, sizeof type);
  // Only the address goes into the record, so the text must outlive its use.
  auto address = reinterpret_cast<uint64_t>(text);
  std::memcpy(b.data() + 24, &address, sizeof address);
  return b;
}

std::string Text(const board::StringReport& report, size_t capacity = 64) {
  // Filling with 'x' means the zero checked at out[n] must have been written by the copy.
  std::vector<char> out(capacity, 'x');
  size_t n = board::CopyReportText(report, out.data(), out.size());
  EXPECT_EQ(out[n], 0);
  return std::string(out.data(), n);
}

TEST(DebugReportText, PrintsAsciiAndUcs2Strings) {
  board::StringReport report;
  const char ascii[] = "setup: entry\n";
  ASSERT_TRUE(board::ParseDebugStringReport(efi::status_code_type::kDebugCode,
                                            Record(efi::StatusCodeStringType::kAscii, ascii), report));
  EXPECT_EQ(Text(report), "setup: entry\n");

  const char16_t wide[] = u"Größe ok\n";
  ASSERT_TRUE(board::ParseDebugStringReport(efi::status_code_type::kDebugCode,
                                            Record(efi::StatusCodeStringType::kUnicode, wide), report));
  // Both ö and ß lie outside ASCII, and each becomes one '?'.
  EXPECT_EQ(Text(report), "Gr??e ok\n");
}

TEST(DebugReportText, IgnoresReportsThatAreNotDebugStrings) {
  const char text[] = "x";
  board::StringReport report;
  // Each case departs from an accepted record in one respect. Size 8 cannot hold the 12 bytes of
  // type and address; size 40 would need 60 bytes where the record has 40.
  struct Case {
    const char* name;
    uint32_t code_type;
    std::vector<uint8_t> record;
  } cases[] = {
      {"progress code", efi::status_code_type::kProgressCode,
       Record(efi::StatusCodeStringType::kAscii, text)},
      {"debug-info record", efi::status_code_type::kDebugCode,
       Record(efi::StatusCodeStringType::kAscii, text, efi::kStatusCodeDataTypeDebugGuid)},
      {"string token", efi::status_code_type::kDebugCode, Record(efi::StatusCodeStringType::kToken, text)},
      {"no text", efi::status_code_type::kDebugCode, Record(efi::StatusCodeStringType::kAscii, nullptr)},
      {"data too short for the pointer", efi::status_code_type::kDebugCode,
       Record(efi::StatusCodeStringType::kAscii, text, efi::kStatusCodeDataTypeStringGuid, 8)},
      {"size past the record", efi::status_code_type::kDebugCode,
       Record(efi::StatusCodeStringType::kAscii, text, efi::kStatusCodeDataTypeStringGuid, 40)},
  };
  for (const Case& c : cases)
    EXPECT_FALSE(board::ParseDebugStringReport(c.code_type, c.record, report)) << c.name;
}

TEST(DebugReportText, CutsALongTextToTheBuffer) {
  std::string long_text(3000, 'a');
  board::StringReport report{efi::StatusCodeStringType::kAscii, long_text.c_str()};
  // The terminator takes one place of the capacity, so 16 leaves 15 characters.
  EXPECT_EQ(Text(report, 16), std::string(15, 'a'));
  std::u16string wide(100, u'b');
  report = {efi::StatusCodeStringType::kUnicode, wide.c_str()};
  EXPECT_EQ(Text(report, 8), std::string(7, 'b'));
}

}  // namespace
