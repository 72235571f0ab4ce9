// The byte forms of the boot variables: load options (Boot####, Driver####), orders (BootOrder,
// DriverOrder) and key options (Key####). Free of firmware, so that tests and fuzzers take them alone.
// A malformed variable is refused whole; the caller passes over it and goes on with the next one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/uefi/base.h"
#include "platform/uefi/simple_text.h"

namespace boot {

namespace load_option {
inline constexpr uint32_t kActive = 0x00000001, kForceReconnect = 0x00000002, kHidden = 0x00000008;
inline constexpr size_t kHeaderSize = 6;  // attributes u32, file path list length u16
}  // namespace load_option

// Where the parts of a valid load option lie in its variable.
struct LoadOptionView {
  uint32_t attributes = 0;
  std::span<const uint8_t> description;  // UCS-2 with its terminator
  std::span<const uint8_t> file_path;    // FilePathListLength bytes, ending in an end-of-path node
  std::span<const uint8_t> optional_data;
};

// False for a variable shorter than its header, a description without a terminator, a path list that runs
// past the variable, a node shorter than its header or a path list without an end-of-entire-path node.
bool ParseLoadOption(std::span<const uint8_t> bytes, LoadOptionView* view);

// True when the nodes of the path fit the span, each at least a header long, up to an end-of-entire node.
bool IsWellFormedDevicePath(std::span<const uint8_t> path);

// An order variable: the whole u16 entries (a trailing odd byte is ignored), each number once, in the order
// of its first appearance. Returns the count written to `numbers` (at most its size).
size_t ParseOrder(std::span<const uint8_t> bytes, std::span<uint16_t> numbers);

// "Boot####", "Driver####", "Key####" with four hexadecimal digits, in any letter case.
enum class OptionKind : uint8_t { None, Boot, Driver, Key };
OptionKind MatchOptionName(const efi::Char16* name, size_t name_bytes, uint16_t* number);

// Key####: key data u32 (bits 8-13 the shift keys, bits 30-31 the number of keys), the CRC-32 of the bound
// Boot#### u32, the bound option u16, then the keys (scan code u16, character u16 each) from byte 10.
namespace key_option {
inline constexpr size_t kKeysOffset = 10;
// Some writers put the keys two bytes further on; a variable of exactly that size is read that way.
inline constexpr size_t kLateKeysOffset = 12;
inline constexpr size_t kKeySize = 4;
inline constexpr uint32_t kKeyCountShift = 30, kShiftPressed = 1u << 8, kControlPressed = 1u << 9,
                          kAltPressed = 1u << 10, kLogoPressed = 1u << 11, kMenuPressed = 1u << 12,
                          kSysReqPressed = 1u << 13;
}  // namespace key_option

// Either key of a pair of shift keys (UEFI key state bits).
namespace shift_pair {
inline constexpr uint32_t kShift = efi::shift_state::kRightShift | efi::shift_state::kLeftShift;
inline constexpr uint32_t kControl = efi::shift_state::kRightControl | efi::shift_state::kLeftControl;
inline constexpr uint32_t kAlt = efi::shift_state::kRightAlt | efi::shift_state::kLeftAlt;
inline constexpr uint32_t kLogo = efi::shift_state::kRightLogo | efi::shift_state::kLeftLogo;
}  // namespace shift_pair

struct KeyOptionEntry {
  uint16_t scan_code = 0;
  uint16_t unicode_char = 0;
  uint32_t shift_state = 0;
  uint16_t boot_option = 0;
  uint32_t boot_option_crc = 0;
};

// False when the variable is shorter than its header and the keys it announces.
bool ParseKeyOption(std::span<const uint8_t> bytes, KeyOptionEntry* entry);

}  // namespace boot
