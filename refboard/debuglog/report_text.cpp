#include "refboard/debuglog/report_text.h"

#include <cstring>

#include "platform/byte_reader.h"

namespace board {
namespace {
constexpr uint32_t kCodeTypeMask = 0xFF;
constexpr char16_t kFirstNonAscii = 0x80;
}  // namespace

bool ParseDebugStringReport(uint32_t code_type, std::span<const uint8_t> record, StringReport& report) {
  if ((code_type & kCodeTypeMask) != efi::status_code_type::kDebugCode) return false;
  platform::ByteReader r(record);
  uint16_t header_size = r.U16(), size = r.U16();
  efi::Guid type = r.Read<efi::Guid>();
  if (!r.ok() || type != efi::kStatusCodeDataTypeStringGuid || header_size < sizeof(efi::StatusCodeData) ||
      !r.Fits(0, size_t(header_size) + size) ||
      size < efi::kStatusCodeStringPointerOffset + sizeof(uint64_t) - sizeof(efi::StatusCodeData))
    return false;
  auto string_type = efi::StatusCodeStringType(r.PeekAt<uint32_t>(header_size));
  // The pointer sits at its natural alignment behind the header and the string type.
  uint64_t address = r.PeekAt<uint64_t>(header_size + efi::kStatusCodeStringPointerOffset -
                                        efi::kStatusCodeStringTypeOffset);
  if (address == 0 || (string_type != efi::StatusCodeStringType::kAscii &&
                       string_type != efi::StatusCodeStringType::kUnicode))
    return false;
  report.type = string_type;
  report.text = reinterpret_cast<const void*>(address);
  return true;
}

size_t CopyReportText(const StringReport& report, char* out, size_t capacity) {
  if (capacity == 0) return 0;
  size_t n = 0;
  if (report.type == efi::StatusCodeStringType::kAscii) {
    const char* text = static_cast<const char*>(report.text);
    while (n + 1 < capacity && text[n]) out[n] = text[n], n++;
  } else {
    const auto* text = static_cast<const uint8_t*>(report.text);
    for (;; n++) {
      char16_t c;
      std::memcpy(&c, text + 2 * n, sizeof c);  // UCS-2 text need not be aligned
      if (n + 1 >= capacity || c == 0) break;
      out[n] = c < kFirstNonAscii ? char(c) : '?';
    }
  }
  out[n] = 0;
  return n;
}

}  // namespace board
