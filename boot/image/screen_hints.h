// The screen around the logo: the graphics mode the scaled logo is drawn in, the hint picture of very large
// screens, and another module's OEM logo.
#pragma once
#include <cstdint>

#include "platform/uefi/base.h"

namespace boot {

inline constexpr efi::Guid kLargeScreenHintFileGuid = efi::MakeGuid("88EAB212-C64F-4DE0-B83C-0DBE614EEACC");
inline constexpr efi::Guid kOemLogoProviderGuid = efi::MakeGuid("8FE545E5-DCA9-4D52-BFCD-8F13E717015F");

// With the scaled logo the display's native mode (from its EDID), else one of the same aspect, else
// 1024 x 768; the screen is cleared. Also a member of hooks 9 and 11.
void SelectLogoGopMode();
uint64_t SelectLogoGopModeHook(void* object, uint64_t value);
// Hook 1 members on screens of the 3840 x 2160 class: the hint picture, and its erasure when the board's
// switch turns the hint off.
uint64_t DrawLargeScreenHintHook(void* object, uint64_t value);
uint64_t EraseLargeScreenHintHook(void* object, uint64_t value);
// The OEM logo provider's picture at its place; the provider's answer.
efi::Status ShowOemLogo();

}  // namespace boot
