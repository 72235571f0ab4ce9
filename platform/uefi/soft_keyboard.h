// The board's soft-keyboard protocol: an on-screen keyboard drawn and operated by a board module. The setup
// gives it a drawing surface shaped like Graphics Output (whose Blt paints into the setup's keyboard window)
// and a pointer table that shows it the pointer only while the pointer is over it; the module turns clicks
// on its keys into console input itself.
//
// Members 9 and 10 take the position as (reserved 0, y, x): y before x.
#pragma once
#include "platform/uefi/graphics_output.h"
#include "platform/uefi/pointer_protocol.h"

namespace efi {

// The keys a layout offers.
enum class SoftKeyboardLayout : uint32_t { kNone = 0, kDigits = 1, kFull = 3 };

struct SoftKeyboardProtocol {
  using Unused = Function<Status(SoftKeyboardProtocol*)>;

  Function<Status(SoftKeyboardProtocol*)> Start;                             // 0: after its tables are given
  Unused reserved1, reserved2;                                               // 1, 2
  Function<Status(SoftKeyboardProtocol*)> Show;                              // 3: visible becomes 1
  Function<Status(SoftKeyboardProtocol*)> Hide;                              // 4
  Unused reserved5, reserved6;                                               // 5, 6
  Function<Status(SoftKeyboardProtocol*, SoftKeyboardLayout)> SelectLayout;  // 7
  Function<Status(SoftKeyboardProtocol*, uint32_t* width, uint32_t* height)> GetSize;              // 8
  Function<Status(SoftKeyboardProtocol*, uint32_t reserved, int32_t y, int32_t x)> SetPosition;    // 9
  Function<Status(SoftKeyboardProtocol*, uint32_t reserved, int32_t* y, int32_t* x)> GetPosition;  // 10
  Function<Status(SoftKeyboardProtocol*, PointerProtocol* pointer)> SetPointer;  // 11: null takes it away
  Unused reserved12;                                                             // 12
  Function<Status(SoftKeyboardProtocol*)> Shutdown;  // 13: at the setup's teardown
  Function<Status(SoftKeyboardProtocol*, GraphicsOutput** surfaces, uint32_t count)> SetSurfaces;  // 14
  Unused reserved15;                                                                               // 15
  // 16: renders the whole keyboard into *pixels (width x height 32-bit pixels).
  Function<Status(SoftKeyboardProtocol*, uint32_t** pixels)> Render;
  uint8_t visible;  // 1 while shown
};
static_assert(offsetof(SoftKeyboardProtocol, SelectLayout) == 7 * 8);
static_assert(offsetof(SoftKeyboardProtocol, SetPointer) == 11 * 8);
static_assert(offsetof(SoftKeyboardProtocol, SetSurfaces) == 14 * 8);
static_assert(offsetof(SoftKeyboardProtocol, Render) == 16 * 8);
static_assert(offsetof(SoftKeyboardProtocol, visible) == 17 * 8);

inline constexpr Guid kSoftKeyboardProtocolGuid = MakeGuid("96FD60F3-0BC8-4A11-84F1-2EB1CB5BA5A3");

}  // namespace efi
