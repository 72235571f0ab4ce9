// The firmware runtime: every way into the driver and every call out of it passes through here.
//
// The static libraries beneath the graphics kit use the x86-64 red zone, and firmware interrupts run on our
// stack. So interrupts stay masked while our code runs and come back on only inside firmware calls. Every
// entry (image entry, protocol member, notification) also gets the thread pointer that the libraries read
// (stack protector, thread-local data) and a private stack large enough for the font rasterizer.
// In a host process all of this is a plain call; the link chooses.
#pragma once
#include <cstddef>
#include <type_traits>
#include <utility>

namespace platform::runtime {

void BeforeFirmwareCall();
void AfterFirmwareCall();
using EntryFunction = void (*)(void* context);
void EnterRaw(EntryFunction function, void* context);
// Bytes of the private stack used so far (0 in a host process).
size_t StackUsed();

// Runs `body` as an entry from the firmware; nested entries stay on the same stack.
template <class F>
auto Enter(F&& body) -> decltype(body()) {
  using R = decltype(body());
  if constexpr (std::is_void_v<R>) {
    EnterRaw([](void* p) { (*static_cast<std::remove_reference_t<F>*>(p))(); }, &body);
  } else {
    struct Frame {
      std::remove_reference_t<F>* body;
      R result;
    } frame{&body, R{}};
    EnterRaw(
        [](void* p) {
          auto* f = static_cast<Frame*>(p);
          f->result = (*f->body)();
        },
        &frame);
    return frame.result;
  }
}

}  // namespace platform::runtime
