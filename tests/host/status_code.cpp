// The Status Code protocol: every report is recorded; string and debug records keep their text, so that tests
// read the debug log.
#include <cstring>

#include "platform/uefi/status_code.h"
#include "tests/host/internal/parts.h"

namespace host {

namespace {

constexpr uint32_t kAsciiString = 0, kUnicodeString = 1;
constexpr uint32_t kCodeTypeMask = 0xFF;  // the type's low byte: progress, error or debug
// A string record: the data header, the string type, then (8-aligned) a pointer to the text.
constexpr size_t kStringTypeOffset = sizeof(efi::StatusCodeData), kStringPointerOffset = 24;
// A debug record: the data header, the error level, twelve arguments, then the format text.
constexpr size_t kDebugFormatOffset = sizeof(efi::StatusCodeData) + 4 + 12 * 8;
constexpr size_t kMaxText = 64 * 1024;  // a text longer than this is cut: it has no terminator we trust

std::string AsciiAt(const char* text) {
  if (!text) return {};
  size_t length = strnlen(text, kMaxText);
  return std::string(text, length);
}

std::string Text(const efi::StatusCodeData* data) {
  if (!data || data->header_size != sizeof(efi::StatusCodeData)) return {};
  const auto* bytes = reinterpret_cast<const uint8_t*>(data);
  size_t total = size_t(data->header_size) + data->size;
  if (data->type == efi::kStatusCodeDataTypeStringGuid && total >= kStringPointerOffset + sizeof(void*)) {
    uint32_t type = 0;
    const void* text = nullptr;
    std::memcpy(&type, bytes + kStringTypeOffset, sizeof type);
    std::memcpy(&text, bytes + kStringPointerOffset, sizeof text);
    if (type == kAsciiString) return AsciiAt(static_cast<const char*>(text));
    if (type == kUnicodeString && text) {
      const auto* wide = static_cast<const char16_t*>(text);
      size_t length = 0;
      while (length < kMaxText && wide[length]) length++;
      return Utf8(std::u16string_view(wide, length));
    }
    return {};
  }
  if (data->type == efi::kStatusCodeDataTypeDebugGuid && total > kDebugFormatOffset)
    return std::string(
        reinterpret_cast<const char*>(bytes + kDebugFormatOffset),
        strnlen(reinterpret_cast<const char*>(bytes + kDebugFormatOffset), total - kDebugFormatOffset));
  return {};
}

efi::Status EFIAPI ReportStatusCode(uint32_t type, uint32_t value, uint32_t instance, const efi::Guid*,
                                    const efi::StatusCodeData* data) {
  Parts& p = P();
  StatusCodeRecord record{type, value, instance, Text(data)};
  if (p.options.echo_debug_log && !record.text.empty()) std::fputs(record.text.c_str(), stderr);
  p.status_codes.push_back(std::move(record));
  return EFI_SUCCESS;
}

}  // namespace

void InstallStatusCode(Parts& p) {
  p.status_code_protocol.ReportStatusCode.pointer = &ReportStatusCode;
  efi::Handle handle = nullptr;
  efi::Ignore(p.handles.Install(&handle, efi::kStatusCodeRuntimeProtocolGuid, &p.status_code_protocol));
}

const std::vector<StatusCodeRecord>& Machine::status_codes() const { return parts_->status_codes; }

std::string Machine::DebugLog() const {
  std::string log;
  for (const StatusCodeRecord& record : parts_->status_codes)
    if ((record.type & kCodeTypeMask) == efi::status_code_type::kDebugCode) log += record.text;
  return log;
}

bool Machine::LogContains(std::string_view text) const { return DebugLog().find(text) != std::string::npos; }

}  // namespace host
