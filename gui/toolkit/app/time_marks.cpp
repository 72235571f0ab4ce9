#include "gui/toolkit/app/time_marks.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "engine/core/debug_print.h"
#include "platform/hardware.h"
#include "platform/system.h"

namespace gui::marks {

namespace {

constexpr uint64_t kMicrosecondsPerSecond = 1'000'000;
constexpr size_t kStages = size_t(Stage::kCount);

struct State {
  bool on = false;
  uint64_t rate = 0;  // counter ticks per second
  uint64_t session_start = 0;
  uint64_t key_at = 0;  // 0: no key yet
  bool key_in_pass = false;
  uint64_t since = 0;    // when the running stage was last charged
  bool running = false;  // a span is open
  Stage current = Stage::Key;
  std::array<uint64_t, kStages> spent{};
};
State state;

// A counter slower than a megahertz is not met on x86-64 machines; it is read as one tick a microsecond.
uint64_t Microseconds(uint64_t ticks) {
  return state.rate ? ticks / std::max<uint64_t>(1, state.rate / kMicrosecondsPerSecond) : 0;
}

// The counter's rate over the shortest of a few 1 ms stalls: a stall that the machine's host preempts lasts
// longer than asked (under a loaded emulator, ten times as long), and one such stall would shrink every
// figure by as much.
uint64_t MeasureRate() {
  constexpr int kTries = 5;
  constexpr uint64_t kStallUs = 1000, kStallsPerSecond = kMicrosecondsPerSecond / kStallUs;
  uint64_t shortest = ~0ull;
  for (int i = 0; i < kTries; i++) {
    uint64_t first = platform::Hw().TimeStamp();
    efi::Ignore(platform::Boot().Stall(kStallUs));
    shortest = std::min(shortest, platform::Hw().TimeStamp() - first);
  }
  return shortest * kStallsPerSecond;
}

// Charges the time since the last charge to the open span's stage.
void Charge(uint64_t now) {
  if (state.running) state.spent[size_t(state.current)] += now - state.since;
  state.since = now;
}

}  // namespace

void ReadSwitch() {
  uint8_t value = 0;
  uint64_t size = sizeof value;
  bool asked = platform::Sys().runtime &&
               !efi::IsError(platform::Runtime().GetVariable(kTimeMarksName, &kTimeMarksGuid, nullptr, &size,
                                                             &value)) &&
               value != 0;
  asked ? TurnOn() : TurnOff();
}

void TurnOn() {
  if (!state.rate) state.rate = MeasureRate();
  state.on = true;
  state.session_start = platform::Hw().TimeStamp();
  state.key_at = 0;
  state.running = false;
  state.spent = {};
}

void TurnOff() { state.on = false; }
bool On() { return state.on; }

Span::Span(Stage stage) : on_(state.on), outer_(state.current) {
  if (!on_) return;
  bool was_running = state.running;
  Charge(platform::Hw().TimeStamp());
  // outer_ names the stage to go back to; a span opened with none open leaves none open.
  if (!was_running) outer_ = Stage::kCount;
  state.current = stage;
  state.running = true;
}

Span::~Span() {
  if (!on_ || !state.on) return;
  Charge(platform::Hw().TimeStamp());
  state.running = outer_ != Stage::kCount;
  if (state.running) state.current = outer_;
}

uint64_t BeginPass() { return state.on ? platform::Hw().TimeStamp() : 0; }

void EndPass(uint64_t pass_start) {
  if (!state.on) return;
  uint64_t now = platform::Hw().TimeStamp();
  uint64_t marked = 0;
  for (uint64_t ticks : state.spent) marked += ticks;
  // The key read, the pointer's poll and the timers run in every pass: a pass is written when it had a key
  // or drew something.
  auto spent = [](Stage stage) { return state.spent[size_t(stage)] != 0; };
  bool worked = state.key_in_pass || spent(Stage::Dispatch) || spent(Stage::Layout) || spent(Stage::Render) ||
                spent(Stage::Compose) || spent(Stage::Blit);
  state.key_in_pass = false;
  if (!worked) {
    state.spent = {};
    return;
  }
  auto us = [](uint64_t ticks) { return int(Microseconds(ticks)); };
  uint64_t pass = now - pass_start;
  const auto& t = state.spent;
  engine::DebugLog(
      "Setup: marks at %d us, %d us after the key: key %d dispatch %d pointer %d timers %d layout %d render "
      "%d "
      "compose %d blit %d other %d us\n",
      us(now - state.session_start), state.key_at ? us(now - state.key_at) : -1, us(t[0]), us(t[1]), us(t[2]),
      us(t[3]), us(t[4]), us(t[5]), us(t[6]), us(t[7]), us(pass > marked ? pass - marked : 0));
  state.spent = {};
  // Writing the line is not the next pass's work.
  state.since = platform::Hw().TimeStamp();
}

void Note(const char* step) {
  if (!state.on) return;
  engine::DebugLog("Setup: mark %a at %d us\n", step,
                   int(Microseconds(platform::Hw().TimeStamp() - state.session_start)));
}

void KeyArrived() {
  if (!state.on) return;
  state.key_at = platform::Hw().TimeStamp();
  state.key_in_pass = true;
}

}  // namespace gui::marks
