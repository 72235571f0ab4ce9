// The board's key-code input protocol, installed on the console-input handle: the next key as a 20-byte
// record, and an event that is signalled while a key is waiting.
#pragma once
#include "platform/uefi/simple_text.h"

namespace efi {

struct KeyCodeRecord {
  InputKey key;
  uint32_t shift_state;
  uint8_t toggle_state;
  uint8_t reserved[3];
  uint32_t physical_key;  // an EFI_KEY value; 0 when the keyboard does not say
  uint32_t reserved2;
};
static_assert(sizeof(KeyCodeRecord) == 20);
static_assert(offsetof(KeyCodeRecord, toggle_state) == 8);
static_assert(offsetof(KeyCodeRecord, physical_key) == 12);

namespace toggle_state {
inline constexpr uint8_t kScrollLock = 0x01, kNumLock = 0x02, kCapsLock = 0x04, kKeyStateExposed = 0x40,
                         kValid = 0x80;
}  // namespace toggle_state

struct KeyCodeProtocol {
  Function<Status(KeyCodeProtocol*, bool extended_verification)> Reset;
  Function<Status(KeyCodeProtocol*, KeyCodeRecord*)> ReadKey;
  Event wait_for_key;
};
static_assert(offsetof(KeyCodeProtocol, ReadKey) == 8);
static_assert(offsetof(KeyCodeProtocol, wait_for_key) == 16);

inline constexpr Guid kKeyCodeProtocolGuid = MakeGuid("0ADFB62D-FF74-484C-8944-F85C4BEA87A8");

}  // namespace efi
