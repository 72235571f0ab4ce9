// The board's pointer protocol: an interface of 21 function members that the front end polls once per loop
// pass. Positions are screen pixels inside the area set by SetArea; the event code says which button is down.
//
// Members 19 and 20 are called with the caller's own pointer object first, not with the interface, so an
// implementation must not take their first argument for itself.
//
// A session: SetArea(0, 0, screen width, height), SetInputMask(kAll), SetCursorMode(kCaller); then each poll
// Sample, ReadPosition, ReadEvent, and Service once per loop pass; Release at the end. Around a boot attempt
// Hide, then Release or Stop; SetInputMask(kAll) and Start switch it on again.
#pragma once
#include "platform/uefi/system_table.h"

namespace efi {

// What ReadEvent reports: the button held now (left before right), a released button, a wheel notch, or a
// move. A caller takes a release and a move alike as "no button held".
enum class PointerEvent : uint32_t {
  kMove = 0,
  kRightHeld = 1,
  kReleased = 4,
  kLeftHeld = 6,
  kWheelUp = 7,
  kWheelDown = 10,
};

// SetInputMask bits.
namespace pointer_input {
inline constexpr uint32_t kMotion = 0x1, kButtons = 0x2;
inline constexpr uint32_t kAll = kMotion | kButtons;
}  // namespace pointer_input

// SetCursorMode values: who draws the cursor.
enum class PointerCursorMode : uint32_t { kNone = 0, kBoard = 1, kCaller = 2 };

struct PointerProtocol {
  using Unused = Function<Status(PointerProtocol*)>;

  Function<Status(PointerProtocol*)> Stop;                    // 0: stop tracking until Start
  Function<Status(PointerProtocol*, void* reserved)> Sample;  // 1: latch the state that 6 and 9 then read
  Function<Status(PointerProtocol*, int32_t x, int32_t y, uint32_t width, uint32_t height)> SetArea;  // 2
  Function<Status(PointerProtocol*)> Start;  // 3: track again (after Stop or Hide)
  Function<Status(PointerProtocol*)> Hide;   // 4: drop input until Start
  Unused reserved5;                          // 5
  Function<Status(PointerProtocol*, int32_t* x, int32_t* y, uint32_t* buttons)> ReadPosition;  // 6
  Unused reserved7;                                                                            // 7
  Function<Status(PointerProtocol*, uint32_t mask)> SetInputMask;                              // 8
  Function<Status(PointerProtocol*, PointerEvent* event)> ReadEvent;                           // 9
  Unused reserved10, reserved11;                                                               // 10, 11
  Function<Status(PointerProtocol*)> Release;  // 12: forget the session's state (area, latched values)
  Unused reserved13, reserved14, reserved15;   // 13 to 15
  Function<Status(PointerProtocol*, PointerCursorMode)> SetCursorMode;  // 16
  Unused reserved17, reserved18;                                        // 17, 18
  Function<bool(void* caller, PointerProtocol*)> IsButtonHeld;          // 19
  Function<void(void* caller)> Service;                                 // 20: once per loop pass
};
static_assert(offsetof(PointerProtocol, ReadPosition) == 6 * 8);
static_assert(offsetof(PointerProtocol, ReadEvent) == 9 * 8);
static_assert(offsetof(PointerProtocol, IsButtonHeld) == 19 * 8);
static_assert(offsetof(PointerProtocol, Service) == 160);
static_assert(sizeof(PointerProtocol) == 21 * 8);

inline constexpr Guid kPointerProtocolGuid = MakeGuid("C7A7030C-C3D8-45EE-BED9-5D9E76762953");

}  // namespace efi
