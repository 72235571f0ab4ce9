// EFI_SIMPLE_POINTER_PROTOCOL and EFI_ABSOLUTE_POINTER_PROTOCOL.
#pragma once
#include "platform/uefi/system_table.h"

namespace efi {

struct SimplePointerState {
  int32_t relative_x, relative_y, relative_z;
  bool left_button, right_button;
};

struct SimplePointerMode {
  uint64_t resolution_x, resolution_y, resolution_z;
  bool left_button, right_button;
};

struct SimplePointer {
  Function<Status(SimplePointer*, bool extended_verification)> Reset;
  Function<Status(SimplePointer*, SimplePointerState*)> GetState;
  Event wait_for_input;
  SimplePointerMode* mode;
};

inline constexpr Guid kSimplePointerProtocolGuid = MakeGuid("31878C87-0B75-11D5-9A4F-0090273FC14D");
inline constexpr Guid kAbsolutePointerProtocolGuid = MakeGuid("8D59D32B-C655-4AE9-9B15-F25904992A43");

}  // namespace efi
