// While a started image runs, a shell that it starts takes the logo down and gets the console back in text.
#pragma once
#include "platform/uefi/base.h"

namespace boot {

inline constexpr efi::Guid kShellEnvironmentGuid = efi::MakeGuid("47C7B223-C42A-11D2-8E57-00A0C969723B");
inline constexpr efi::Guid kShellProtocolGuid = efi::MakeGuid("6302D008-7F9B-4F30-87AC-60C9FEF5DA4E");

// Watches for either shell protocol; the first to arrive ends both watches.
void WatchForShell();
// Ends the watches that are still open.
void CloseShellWatch();
bool ShellWatchOpen();

}  // namespace boot
