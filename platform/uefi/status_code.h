// EFI_STATUS_CODE_PROTOCOL (the runtime status-code reporter).
#pragma once
#include "platform/uefi/system_table.h"

namespace efi {

struct StatusCodeData {
  uint16_t header_size, size;
  Guid type;
};
static_assert(sizeof(StatusCodeData) == 20);

namespace status_code_type {
inline constexpr uint32_t kProgressCode = 0x01, kErrorCode = 0x02, kDebugCode = 0x03;
inline constexpr uint32_t kErrorMinor = 0x40000000, kErrorMajor = 0x80000000, kErrorUnrecovered = 0x90000000;
}  // namespace status_code_type

struct StatusCodeProtocol {
  Function<Status(uint32_t type, uint32_t value, uint32_t instance, const Guid* caller,
                  const StatusCodeData*)>
      ReportStatusCode;
};

inline constexpr Guid kStatusCodeRuntimeProtocolGuid = MakeGuid("D2B2B828-0826-48A7-B3DF-983C006024F0");
// The data type of a debug-code record: {error level u32, 12 u64 arguments} then the format text.
inline constexpr Guid kStatusCodeDataTypeDebugGuid = MakeGuid("9A4E9246-D553-11D5-87E2-00062945C3B9");
// The data type of a plain string record.
inline constexpr Guid kStatusCodeDataTypeStringGuid = MakeGuid("92D11080-496F-4D95-BE7E-037488382B0A");

}  // namespace efi
