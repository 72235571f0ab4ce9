// The post-to-boot flow: operation 0 of the post interface. It waits out the setup time-out while the hot
// keys are polled, enters setup when asked to, and boots BootNext and then the active BootOrder entries.
#pragma once
#include "platform/uefi/base.h"

namespace boot {

inline constexpr uint16_t kDefaultTimeoutSeconds = 10;
inline constexpr uint16_t kWaitForEver = 0xFFFF;
// Stored time-outs from this many seconds on all wait the longest finite wait.
inline constexpr uint16_t kLongestTimeoutSeconds = 6553;
inline constexpr uint32_t kLongestWaitTenths = 65534;

// Returns only when a nested call ran its setup session, or when a boot flow ends the call.
efi::Status PostToBootFlow();

// The wait in tenths of a second for a stored time-out (kWaitForEver stays as it is).
uint32_t TimeoutTenths(uint16_t seconds);

}  // namespace boot
