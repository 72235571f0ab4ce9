#include "engine/core/debug_print.h"

#include <cstdarg>
#include <cstring>

#include "engine/core/format.h"
#include "platform/system.h"

namespace engine {

efi::Status StatusCodeDebugPrintList(const char* format, va_list arguments) {
  char message[kDebugMessageChars];
  DebugStringRecord record{
      {sizeof(efi::StatusCodeData), sizeof(efi::StatusCodeData), efi::kStatusCodeDataTypeStringGuid},
      kDebugStringAscii,
      message,
      0};
  int length = FormatAsciiList(message, sizeof message, format ? format : "", arguments);
  // A message that filled the buffer is cut and marked, so that the log shows where.
  if (length >= int(kDebugMessageChars - 1))
    std::memcpy(message + kDebugMessageChars - sizeof kDebugOverflowText, kDebugOverflowText,
                sizeof kDebugOverflowText);
  if (!platform::Sys().boot) return EFI_NOT_READY;
  efi::StatusCodeProtocol* sink = nullptr;
  EFI_TRY(platform::Boot().LocateProtocol(&efi::kStatusCodeRuntimeProtocolGuid, nullptr,
                                          reinterpret_cast<void**>(&sink)));
  return sink->ReportStatusCode(efi::status_code_type::kDebugCode, kDebugCodeValue, 0, nullptr,
                                &record.header);
}

efi::Status StatusCodeDebugPrint(uint64_t, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  efi::Status status = StatusCodeDebugPrintList(format, arguments);
  va_end(arguments);
  return status;
}

void DebugLog(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  efi::Ignore(StatusCodeDebugPrintList(format, arguments));
  va_end(arguments);
}

}  // namespace engine
