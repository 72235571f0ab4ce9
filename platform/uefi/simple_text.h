// Simple Text Input, Simple Text Input Ex and Simple Text Output.
#pragma once
#include "platform/uefi/system_table.h"

namespace efi {

struct InputKey {
  uint16_t scan_code;
  Char16 unicode_char;
};

namespace scan {
inline constexpr uint16_t kNull = 0x00, kUp = 0x01, kDown = 0x02, kRight = 0x03, kLeft = 0x04, kHome = 0x05,
                          kEnd = 0x06, kInsert = 0x07, kDelete = 0x08, kPageUp = 0x09, kPageDown = 0x0A,
                          kF1 = 0x0B, kF2 = 0x0C, kF3 = 0x0D, kF4 = 0x0E, kF5 = 0x0F, kF6 = 0x10, kF7 = 0x11,
                          kF8 = 0x12, kF9 = 0x13, kF10 = 0x14, kEsc = 0x17, kF11 = 0x15, kF12 = 0x16;
}  // namespace scan

struct SimpleTextInput {
  Function<Status(SimpleTextInput*, bool extended_verification)> Reset;
  Function<Status(SimpleTextInput*, InputKey*)> ReadKeyStroke;
  Event wait_for_key;
};

struct KeyState {
  uint32_t shift_state;
  uint8_t toggle_state;
};
namespace shift_state {
inline constexpr uint32_t kValid = 0x80000000;
inline constexpr uint32_t kRightShift = 0x01, kLeftShift = 0x02, kRightControl = 0x04, kLeftControl = 0x08,
                          kRightAlt = 0x10, kLeftAlt = 0x20, kRightLogo = 0x40, kLeftLogo = 0x80,
                          kMenu = 0x100, kSysReq = 0x200;
}  // namespace shift_state

struct KeyData {
  InputKey key;
  KeyState key_state;
};
static_assert(sizeof(KeyData) == 12);

using KeyNotifyFunction = Status(EFIAPI*)(KeyData*);

struct SimpleTextInputEx {
  Function<Status(SimpleTextInputEx*, bool extended_verification)> Reset;
  Function<Status(SimpleTextInputEx*, KeyData*)> ReadKeyStrokeEx;
  Event wait_for_key_ex;
  Function<Status(SimpleTextInputEx*, uint8_t* toggle_state)> SetState;
  Function<Status(SimpleTextInputEx*, KeyData*, KeyNotifyFunction, void** handle)> RegisterKeyNotify;
  Function<Status(SimpleTextInputEx*, void* handle)> UnregisterKeyNotify;
};

struct SimpleTextOutputMode {
  int32_t max_mode, mode, attribute, cursor_column, cursor_row;
  bool cursor_visible;
};

struct SimpleTextOutput {
  Function<Status(SimpleTextOutput*, bool extended_verification)> Reset;
  Function<Status(SimpleTextOutput*, const Char16*)> OutputString;
  Function<Status(SimpleTextOutput*, const Char16*)> TestString;
  Function<Status(SimpleTextOutput*, uint64_t mode, uint64_t* columns, uint64_t* rows)> QueryMode;
  Function<Status(SimpleTextOutput*, uint64_t mode)> SetMode;
  Function<Status(SimpleTextOutput*, uint64_t attribute)> SetAttribute;
  Function<Status(SimpleTextOutput*)> ClearScreen;
  Function<Status(SimpleTextOutput*, uint64_t column, uint64_t row)> SetCursorPosition;
  Function<Status(SimpleTextOutput*, bool visible)> EnableCursor;
  SimpleTextOutputMode* mode;
};

inline constexpr Guid kSimpleTextInputProtocolGuid = MakeGuid("387477C1-69C7-11D2-8E39-00A0C969723B");
inline constexpr Guid kSimpleTextInputExProtocolGuid = MakeGuid("DD9E7534-7762-4698-8C14-F58517A625AA");
inline constexpr Guid kSimpleTextOutputProtocolGuid = MakeGuid("387477C2-69C7-11D2-8E39-00A0C969723B");

}  // namespace efi
