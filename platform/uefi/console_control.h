// The console control protocol of older firmware: whether the screen shows text or graphics, and a lock on
// console input that the same password sets and clears.
#pragma once
#include "platform/uefi/system_table.h"

namespace efi {

enum class ScreenMode : uint32_t { kText = 0, kGraphics = 1 };

struct ConsoleControl {
  Function<Status(ConsoleControl*, ScreenMode* mode, bool* graphics_exists, bool* input_locked)> GetMode;
  Function<Status(ConsoleControl*, ScreenMode mode)> SetMode;
  Function<Status(ConsoleControl*, const Char16* password)> LockStdIn;
};
static_assert(sizeof(ConsoleControl) == 24);

inline constexpr Guid kConsoleControlProtocolGuid = MakeGuid("F42F7782-012E-4C12-9956-49F94304F721");

}  // namespace efi
