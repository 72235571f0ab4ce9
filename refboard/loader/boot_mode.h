// The boot mode that the board hands to the setup driver. The platform beneath always boots with full
// configuration and hands over no capsule, so the board can present another mode from a setting in its
// variable store: "BoardBootMode" (four bytes) is read and removed at start, so that it lasts one boot, as a
// real boot mode does. With it the loader publishes a copy of the platform's hand-off list that carries the
// mode and, when the boot volume holds \BOARD\CAPSULE.CAP, a capsule block over that file.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "platform/system.h"

namespace board {

inline constexpr efi::Guid kBoardSettingsGuid = efi::MakeGuid("3F0C9A7E-5B21-4C86-9D4E-71A2B8C05E19");
inline constexpr char16_t kBootModeSetting[] = u"BoardBootMode";
inline constexpr char16_t kCapsuleFile[] = u"\\BOARD\\CAPSULE.CAP";
inline constexpr char16_t kLanguageSetting[] = u"BoardLanguage";

// Reads and removes the boot mode setting; false when there is none.
bool TakeBootModeSetting(uint32_t* mode);

// The platform lists only the languages of its own menus and puts "PlatformLang" back to its default at every
// power-on when it names another. "BoardLanguage" (an ASCII language code) is read and removed at start, and
// the loader makes it the platform's language for that boot, as a board that lists all of setup's languages
// would keep it.
void TakeLanguageSetting();

// The platform's hand-off list `stock` (the hand-off block first, ending with an end-of-list block) with
// `mode` as its boot mode and, when `capsule` is not empty, a capsule block over it in front of the end.
// The hand-off block's end pointer is left for the caller, who knows where the copy lives. Empty when
// `stock` is not a well-formed list.
std::vector<uint8_t> HobListWithBootMode(std::span<const uint8_t> stock, uint32_t mode,
                                         std::span<const uint8_t> capsule);

// Publishes the platform's hand-off list with `mode` (and the capsule) in place of the platform's own.
void PresentBootMode(uint32_t mode, std::span<const uint8_t> capsule);

}  // namespace board
