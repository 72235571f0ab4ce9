// EFI_UNICODE_COLLATION2_PROTOCOL (and the older protocol of the same layout): case mapping and the
// wildcard match (*, ?, [set]) of the platform's languages.
#pragma once
#include "platform/uefi/system_table.h"

namespace efi {

struct UnicodeCollation {
  Function<int64_t(UnicodeCollation*, const Char16* s1, const Char16* s2)> StriColl;
  Function<uint8_t(UnicodeCollation*, const Char16* string, const Char16* pattern)> MetaiMatch;
  Function<void(UnicodeCollation*, Char16* string)> StrLwr;
  Function<void(UnicodeCollation*, Char16* string)> StrUpr;
  Function<void(UnicodeCollation*, uint64_t fat_size, char* fat, Char16* string)> FatToStr;
  Function<uint8_t(UnicodeCollation*, const Char16* string, uint64_t fat_size, char* fat)> StrToFat;
  char* supported_languages;
};
static_assert(sizeof(UnicodeCollation) == 56);
static_assert(offsetof(UnicodeCollation, MetaiMatch) == 8);
static_assert(offsetof(UnicodeCollation, supported_languages) == 48);

inline constexpr Guid kUnicodeCollation2ProtocolGuid = MakeGuid("A4C751FC-23AE-4C3E-92E9-4964CF63F349");
// The first version: the same table, with ISO 639-2 language codes.
inline constexpr Guid kUnicodeCollationProtocolGuid = MakeGuid("1D85CD7F-F43D-11D2-9A0C-0090273FC14D");

}  // namespace efi
