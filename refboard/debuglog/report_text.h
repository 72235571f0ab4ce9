// The text of a debug report: the setup driver reports each formatted log line as a status code whose data is
// a string record {header, string type, pointer to the text}. Free of firmware calls.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/uefi/status_code_router.h"

namespace board {

struct StringReport {
  efi::StatusCodeStringType type;
  const void* text;
};

// The reported record is `record` (header and data). False unless it is a debug code carrying a string record
// of a type that we can print.
bool ParseDebugStringReport(uint32_t code_type, std::span<const uint8_t> record, StringReport& report);

// Copies at most capacity - 1 characters of the report's text into out, ended with a 0; UCS-2 characters
// outside ASCII become '?'. Returns the length copied.
size_t CopyReportText(const StringReport& report, char* out, size_t capacity);

}  // namespace board
