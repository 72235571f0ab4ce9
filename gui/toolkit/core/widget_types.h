// Small value types shared by widgets, containers and the event code.
#pragma once
#include <cstdint>

namespace gui {

// The action numbers into which keys and pointer events are mapped; the values are shared with the text-mode
// screens and the key map of the boot flow.
using ActionCode = uint32_t;
namespace action {
inline constexpr ActionCode kNone = 0, kLeft = 1, kRight = 2, kUp = 3, kDown = 4, kPageUp = 5, kPageDown = 6,
                            kTab = 7, kShiftTab = 8, kEnter = 9, kPlus = 10, kMinus = 11, kBackspace = 12,
                            kEscape = 13, kLetter = 14, kDigit = 15, kHome = 18, kEnd = 19, kSpace = 24;
// Sent by the front end after it appended a row to a list: scroll to the end, touching the last row's
// focus look without taking the focus.
inline constexpr ActionCode kShowEnd = 25;
}  // namespace action

// Pointer coordinates local to the widget that first received the event, and the event's flags.
struct PointerArgs {
  int32_t x = 0, y = 0;
  uint32_t flags = 0;
};

// Where an anchored widget is placed inside its parent along one axis.
enum class Anchor : int32_t { Near = 0, Centre = 1, Far = 2, None = 3 };

// What a hit test may return.
enum class HitFilter : uint32_t { AnyWidget = 0, AcceptingOnly = 1 };

// Observer masks: bits tested against the mask an observer registered with.
namespace observe {
inline constexpr uint64_t kX = 1, kY = 2, kWidth = 4, kHeight = 8, kContent = 16;
// Sent when a widget comes to the front, and after it laid out its children.
inline constexpr uint64_t kCameToFront = 17, kLaidOut = 18;
}  // namespace observe

// Container messages sent by controls and pages up the tree.
namespace message {
inline constexpr uint32_t kNavigateFirst = 0x9006, kNavigateLast = 0x9013;
// The navigation messages that a container passes on to the nearest container above it.
inline constexpr uint32_t kRestoreOrder = 3, kLeft = 0x9006, kRight = 0x9007, kUp = 0x9008, kDown = 0x9009,
                          kRevealFocused = 0x900C, kTab = 0x900D, kPageUp = 0x9010, kPageDown = 0x9011,
                          kHome = 0x9012, kEnd = 0x9013;
inline constexpr uint32_t kFocusIn = 0x10001, kFocusOut = 0x10002, kPointerOver = 0x10003,
                          kPointerOut = 0x10004;
}  // namespace message

}  // namespace gui
