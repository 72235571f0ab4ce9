// The board's overclocking profiles: the setup's O.C. profile page saves and loads them, this module makes
// and checks their bytes. A profile is a header (a mark, the format, the settings' size, the board and the
// processor family it was made on, a checksum) and the overclocking settings as the setup holds them. A
// file that fails any check is refused whole: nothing of it reaches the settings.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/uefi/base.h"

namespace board_forms {

inline constexpr uint32_t kProfileMark = 0x50434F56;  // "VOCP"
inline constexpr uint16_t kProfileFormat = 1;
inline constexpr uint32_t kBoardId = 0x4B373730;  // the board's model, K770
inline constexpr size_t kProfileHeaderSize = 20;
// The header's fields.
inline constexpr size_t kMarkAt = 0, kFormatAt = 4, kSettingsSizeAt = 6, kBoardAt = 8, kFamilyAt = 12,
                        kChecksumAt = 16;

// The callback's answers; kFailed is a failure without a reason the page names.
enum class ProfileCheck : int64_t {
  kOk = 0,
  kDamaged = -1,
  kOtherPlatform = -2,
  kOtherCpuFamily = -3,
  kFailed = -16
};

// The profile of `settings` made on processor family `family`; `out` holds kProfileHeaderSize plus the
// settings' size.
void EncodeProfile(std::span<const uint8_t> settings, uint32_t family, std::span<uint8_t> out);
// Whether `file` is a whole profile of `settings_size` bytes of settings for this board and family.
ProfileCheck CheckProfile(std::span<const uint8_t> file, size_t settings_size, uint32_t family);
// The checksum over the settings.
uint32_t ProfileChecksum(std::span<const uint8_t> bytes);
// The processor family this machine reports (signature without the stepping).
uint32_t ProcessorFamily();

// The callback that the profile page calls: mode 1 hands out a profile of the setup's current overclocking
// settings, mode 0 checks a file's bytes and, when they pass, puts its settings into the setup's values.
int64_t ProfileCallback(uint32_t mode, uint64_t* size, void** buffer);
// Opens the setup's O.C. profile page with that callback (the form set's "O.C. Profile" action).
void OpenProfileScreen();

}  // namespace board_forms
