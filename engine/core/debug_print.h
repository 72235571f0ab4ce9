// The debug log: a formatted ASCII message reported as a debug status code, so that whatever listener the
// platform has (serial port, debug console) receives it. Nothing is drawn.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "platform/uefi/base.h"
#include "platform/uefi/status_code.h"

namespace engine {

// The report's data record: a string record carrying a pointer to the ASCII text.
struct DebugStringRecord {
  efi::StatusCodeData header;
  uint32_t string_type;
  const char* text;
  uint64_t reserved;
};
static_assert(sizeof(DebugStringRecord) == 40);
static_assert(offsetof(DebugStringRecord, string_type) == 20);
static_assert(offsetof(DebugStringRecord, text) == 24);

inline constexpr size_t kDebugMessageChars = 2008;
inline constexpr char kDebugOverflowText[] = "... DEBUG BUFFER OVERFLOW!!!\n";
inline constexpr uint32_t kDebugStringAscii = 0;
inline constexpr uint32_t kDebugCodeValue = 0x03000000;

// The error level is kept for the callers' sake and not used.
efi::Status StatusCodeDebugPrint(uint64_t error_level, const char* format, ...);
efi::Status StatusCodeDebugPrintList(const char* format, va_list arguments);
// The same where nobody acts on a lost message.
void DebugLog(const char* format, ...);

}  // namespace engine
