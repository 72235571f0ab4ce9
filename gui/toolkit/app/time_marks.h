// Where the time of an answer goes: time-stamp-counter marks around reading a key, handling it, the pointer,
// the timers, layout, rendering, composing and sending the pixels. Off unless the "SetupTimeMarks" variable
// asks for them (one byte, not 0); then each loop pass that did any of that work writes one line to the
// debug log:
//   Setup: marks at 1234567 us, 1520 us after the key: key 9 dispatch 700 ... blit 300 other 20 us
// (-1 us after the key: no key yet this session).
// Each stage counts only its own time: a layout run inside a key's handling is the layout's.
#pragma once
#include <cstdint>

#include "platform/uefi/base.h"

namespace gui::marks {

inline constexpr char16_t kTimeMarksName[] = u"SetupTimeMarks";
inline constexpr efi::Guid kTimeMarksGuid = efi::MakeGuid("5E0A3F7C-2B1D-4C8E-9F6A-7D3B2C1E0A94");

enum class Stage : uint8_t { Key, Dispatch, Pointer, Timers, Layout, Render, Compose, Blit, kCount };

// Reads the switch (once per session start); the counter's rate is measured the first time it is on.
void ReadSwitch();
void TurnOn();
void TurnOff();
bool On();

// The time from its construction to its end goes to `stage`; a span inside it pauses it meanwhile.
class Span {
 public:
  explicit Span(Stage stage);
  ~Span();
  Span(const Span&) = delete;
  Span& operator=(const Span&) = delete;

 private:
  bool on_;
  Stage outer_;
};

// A pass of the loop begins (its start time, kept by the caller: passes nest in modal loops) or ends; the
// end writes the pass's line when it read a key or drew.
uint64_t BeginPass();
void EndPass(uint64_t pass_start);
// A step of the session's start, written at once with its time since the session started.
void Note(const char* step);
// The key's arrival: the passes after it say how long after it they ran.
void KeyArrived();

}  // namespace gui::marks
