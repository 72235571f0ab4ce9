// Typed slots of firmware tables. Calling one leaves our interrupt-masked world for the length of the call;
// implementing one (a protocol we publish) enters it again through `EfiEntry`.
#pragma once
#include <type_traits>

#include "platform/runtime.h"
#include "platform/uefi/base.h"

namespace efi {

template <class Signature>
struct Function;

template <class R, class... A>
struct Function<R(A...)> {
  using Pointer = R(EFIAPI*)(A...);
  Pointer pointer;

  explicit operator bool() const { return pointer != nullptr; }
  R operator()(A... args) const {
    platform::runtime::BeforeFirmwareCall();
    if constexpr (std::is_void_v<R>) {
      pointer(args...);
      platform::runtime::AfterFirmwareCall();
    } else {
      R result = pointer(args...);
      platform::runtime::AfterFirmwareCall();
      return result;
    }
  }
};
static_assert(sizeof(Function<Status(int)>) == sizeof(void*));

// EfiEntry<&Implementation>::Call is an EFIAPI function that runs Implementation as an entry into the driver.
template <auto Implementation>
struct EfiEntry;

template <class R, class... A, R (*Implementation)(A...)>
struct EfiEntry<Implementation> {
  static R EFIAPI Call(A... args) {
    return platform::runtime::Enter([&]() -> R { return Implementation(args...); });
  }
};

// The table slot that publishes Implementation: `.Reset = efi::kPublished<&ResetImpl>`.
template <auto Implementation>
inline constexpr Function<std::remove_pointer_t<decltype(Implementation)>> kPublished{
    &EfiEntry<Implementation>::Call};

}  // namespace efi
