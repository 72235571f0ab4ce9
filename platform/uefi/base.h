// The UEFI base types: status codes, GUIDs, handles, the calling convention and the firmware-call wrapper.
#pragma once
#include <cstddef>
#include <cstdint>

#define EFIAPI __attribute__((ms_abi))

namespace efi {

using Handle = void*;
using Event = void*;
using Tpl = uint64_t;
using PhysicalAddress = uint64_t;
using Char16 = char16_t;

// Status codes keep their UEFI encoding: errors have the top bit set.
enum class [[nodiscard]] Status : uint64_t{};
inline constexpr uint64_t kErrorBit = 1ull << 63;
constexpr Status ErrorCode(uint64_t code) { return Status{kErrorBit | code}; }
constexpr bool IsError(Status s) { return (uint64_t(s) & kErrorBit) != 0; }
// Marks a status that the caller deliberately does not act on.
constexpr void Ignore(Status) {}

struct Guid {
  uint32_t data1;
  uint16_t data2, data3;
  uint8_t data4[8];
  constexpr bool operator==(const Guid&) const = default;
};
static_assert(sizeof(Guid) == 16);

// "8A91B1E1-56C7-4ADC-ABEB-1C2CA1729EFF" -> the GUID, at compile time.
consteval Guid MakeGuid(const char* text) {
  auto hex = [&](int at, int digits) {
    uint32_t v = 0;
    for (int i = at; i < at + digits; i++) {
      char c = text[i];
      v = v * 16 + uint32_t(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    return v;
  };
  Guid g{hex(0, 8), uint16_t(hex(9, 4)), uint16_t(hex(14, 4)), {}};
  for (int i = 0; i < 8; i++) g.data4[i] = uint8_t(hex(i < 2 ? 19 + 2 * i : 20 + 2 * i, 2));
  return g;
}

struct TableHeader {
  uint64_t signature;
  uint32_t revision, header_size, crc32, reserved;
};
static_assert(sizeof(TableHeader) == 24);

struct Time {
  uint16_t year;
  uint8_t month, day, hour, minute, second, pad1;
  uint32_t nanosecond;
  int16_t time_zone;
  uint8_t daylight, pad2;
};
static_assert(sizeof(Time) == 16);

}  // namespace efi

// The standard status names.
inline constexpr efi::Status EFI_SUCCESS{0};
inline constexpr efi::Status EFI_WARN_UNKNOWN_GLYPH{1};
inline constexpr efi::Status EFI_LOAD_ERROR = efi::ErrorCode(1);
inline constexpr efi::Status EFI_INVALID_PARAMETER = efi::ErrorCode(2);
inline constexpr efi::Status EFI_UNSUPPORTED = efi::ErrorCode(3);
inline constexpr efi::Status EFI_BAD_BUFFER_SIZE = efi::ErrorCode(4);
inline constexpr efi::Status EFI_BUFFER_TOO_SMALL = efi::ErrorCode(5);
inline constexpr efi::Status EFI_NOT_READY = efi::ErrorCode(6);
inline constexpr efi::Status EFI_DEVICE_ERROR = efi::ErrorCode(7);
inline constexpr efi::Status EFI_WRITE_PROTECTED = efi::ErrorCode(8);
inline constexpr efi::Status EFI_OUT_OF_RESOURCES = efi::ErrorCode(9);
inline constexpr efi::Status EFI_VOLUME_CORRUPTED = efi::ErrorCode(10);
inline constexpr efi::Status EFI_VOLUME_FULL = efi::ErrorCode(11);
inline constexpr efi::Status EFI_NO_MEDIA = efi::ErrorCode(12);
inline constexpr efi::Status EFI_MEDIA_CHANGED = efi::ErrorCode(13);
inline constexpr efi::Status EFI_NOT_FOUND = efi::ErrorCode(14);
inline constexpr efi::Status EFI_ACCESS_DENIED = efi::ErrorCode(15);
inline constexpr efi::Status EFI_NO_RESPONSE = efi::ErrorCode(16);
inline constexpr efi::Status EFI_NO_MAPPING = efi::ErrorCode(17);
inline constexpr efi::Status EFI_TIMEOUT = efi::ErrorCode(18);
inline constexpr efi::Status EFI_NOT_STARTED = efi::ErrorCode(19);
inline constexpr efi::Status EFI_ALREADY_STARTED = efi::ErrorCode(20);
inline constexpr efi::Status EFI_ABORTED = efi::ErrorCode(21);
inline constexpr efi::Status EFI_ICMP_ERROR = efi::ErrorCode(22);
inline constexpr efi::Status EFI_TFTP_ERROR = efi::ErrorCode(23);
inline constexpr efi::Status EFI_PROTOCOL_ERROR = efi::ErrorCode(24);
inline constexpr efi::Status EFI_INCOMPATIBLE_VERSION = efi::ErrorCode(25);
inline constexpr efi::Status EFI_SECURITY_VIOLATION = efi::ErrorCode(26);
inline constexpr efi::Status EFI_CRC_ERROR = efi::ErrorCode(27);
inline constexpr efi::Status EFI_END_OF_MEDIA = efi::ErrorCode(28);
inline constexpr efi::Status EFI_END_OF_FILE = efi::ErrorCode(31);
inline constexpr efi::Status EFI_INVALID_LANGUAGE = efi::ErrorCode(32);
inline constexpr efi::Status EFI_COMPROMISED_DATA = efi::ErrorCode(33);

// Propagates a failing status to the caller.
#define EFI_TRY(expression)                                      \
  do {                                                           \
    ::efi::Status efi_try_status_ = (expression);                \
    if (::efi::IsError(efi_try_status_)) return efi_try_status_; \
  } while (0)
