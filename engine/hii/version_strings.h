// The title and version lines of the program's own package: their texts carry integer conversions that
// take the firmware's version numbers and year, filled in once per language.
#pragma once
#include <cstddef>

#include "platform/uefi/hii.h"

namespace engine {

inline constexpr efi::StringId kSetupTitleString = 3, kVersionLineString = 4;

// The four numbers of the firmware version: major (one digit), minor (two), build (four) and year (four),
// each digit read as a hexadecimal one, so that the year "2019" prints as 2019 through %x.
struct FirmwareVersion {
  uint32_t major = 0, minor = 0, build = 0, year = 0;
};
// Used when the board has no version provider or its text does not parse.
inline constexpr FirmwareVersion kBuiltInVersion{1, 0, 0, 0x2019};

// The numbers from the provider's text; EFI_NOT_FOUND without a provider, its failure, or
// EFI_INVALID_PARAMETER for a text too short or without digits where the numbers stand.
efi::Status ReadFirmwareVersion(FirmwareVersion* version);
// Formats `text` (at most `chars` characters with its terminator) in place with the four numbers. A text
// with a conversion other than an integer one (or more than four) is left as it is.
efi::Status FormatVersionText(efi::Char16* text, size_t chars, const FirmwareVersion& version);

// Strings 4 and 3 in every language of the own package; stops at the first language that lacks one.
void FillTitleAndVersionStrings();
// The same for the version line only.
void RefreshVersionStrings();

}  // namespace engine
