/*
 * Puts the firmware's version numbers into the program's own version line and title. Fill takes
 * the numbers from the version provider, or the built-in ones when that fails, and walks the
 * package's languages; for each one Refill reads the text, formats it and writes it back under the
 * same id. The stored texts are themselves the format strings, so TakesOnlyNumbers screens a text
 * before it reaches the formatter.
 */
#include "engine/hii/version_strings.h"

#include <cstring>

#include "engine/context.h"
#include "engine/core/debug_print.h"
#include "engine/core/format.h"
#include "engine/core/pool.h"
#include "engine/core/text.h"
#include "engine/hii/strings.h"
#include "platform/byte_reader.h"
#include "platform/system.h"
#include "platform/uefi/version_provider.h"

namespace engine {
namespace {

// Where the numbers stand in the provider's text: "M.mm.bbbb.yyyy".
struct DigitField {
  size_t at, digits;
};
// In "1.02.0003.2019" the major digit is at 0, the minor ones at 2 and 3, the build at 5 to 8 and
// the year at 10 to 13, so a text needs at least 14 characters.
constexpr DigitField kMajor{0, 1}, kMinor{2, 2}, kBuild{5, 4}, kYear{10, 4};
constexpr size_t kVersionTextChars = kYear.at + kYear.digits;
constexpr size_t kMostConversions = 4;
// Room for the numbers that the conversions grow into.
constexpr size_t kFormattedGrowth = 64;
constexpr size_t kLanguageChars = 32;

bool ReadDigits(const platform::ByteReader& text, DigitField field, uint32_t* value) {
  *value = 0;
  // Four bits per digit: "2019" grows through 0x2, 0x20 and 0x201 to 0x2019.
  for (size_t i = 0; i < field.digits; i++) {
    uint8_t c = text.PeekAt<uint8_t>(field.at + i);
    if (c < '0' || c > '9') return false;
    *value = *value << 4 | uint32_t(c - '0');
  }
  return true;
}

// Only integer conversions take the four numbers; any other would read an argument that is not there.
bool TakesOnlyNumbers(const efi::Char16* text) {
  size_t conversions = 0;
  for (const efi::Char16* c = text; *c; c++) {
    if (*c != u'%') continue;
    c++;
    if (*c == u'%') continue;
    while (*c >= u'0' && *c <= u'9') c++;
    switch (*c) {
      case u'd':
      case u'i':
      case u'x':
      case u'X':
        conversions++;
        break;
      case u's':
      case u'S':
      case u'a':
      case u'c':
      case u'g':
      case u'G':
      case u'r':
      case u'*':
      case u'l':
        return false;
      // Returning here also keeps the loop's own step from moving past the terminator.
      case 0:
        return true;  // a final '%' ends the output
      default:
        break;  // written as it stands
    }
  }
  return conversions <= kMostConversions;
}

// The string's text in exactly this language (a pool copy), or null.
efi::Char16* ReadExact(efi::HiiString* strings, efi::HiiHandle own, const char* language, efi::StringId id) {
  uint64_t size = 0;
  efi::Char16 probe = 0;
  // With a size of 0 the first call is expected to fail and report the size the text needs; any
  // other result means there is nothing to copy in this language.
  if (strings->GetString(strings, language, own, id, &probe, &size, nullptr) != EFI_BUFFER_TOO_SMALL || !size)
    return nullptr;
  auto* text = static_cast<efi::Char16*>(PoolAllocZero(size + sizeof(efi::Char16)));
  if (text && efi::IsError(strings->GetString(strings, language, own, id, text, &size, nullptr)))
    efi::Ignore(FreePoolAndClear(&text));
  return text;
}

// Formats the string with the numbers and writes it back in this language; false when the language
// lacks it.
bool Refill(efi::HiiString* strings, efi::HiiHandle own, const char* language, efi::StringId id,
            const FirmwareVersion& version, bool year_only) {
  efi::Char16* text = ReadExact(strings, own, language, id);
  if (!text) return false;
  size_t chars = StrLen(text) + kFormattedGrowth;
  PoolPtr<efi::Char16> formatted(static_cast<efi::Char16*>(PoolAllocZero(chars * sizeof(efi::Char16))));
  // A failed allocation, format or write still ends in true: only a missing text stops the
  // caller's walk over the languages.
  if (formatted) {
    std::memcpy(formatted.get(), text, (StrLen(text) + 1) * sizeof(efi::Char16));
    // The title's first conversion takes the year, so the year moves to the first place; a further
    // conversion would print 0.
    efi::Status status = year_only ? FormatVersionText(formatted.get(), chars, {version.year, 0, 0, 0})
                                   : FormatVersionText(formatted.get(), chars, version);
    if (!efi::IsError(status))
      efi::Ignore(strings->SetString(strings, own, id, language, formatted.get(), nullptr));
  }
  FreePool(text);
  return true;
}

void Fill(bool with_title) {
  if (efi::IsError(LocateHiiProtocols())) return;
  efi::HiiString* strings = Hii().string;
  efi::HiiHandle own = Ctx().startup.own_hii;
  if (!strings || !own) return;
  FirmwareVersion version;
  if (efi::IsError(ReadFirmwareVersion(&version))) version = kBuiltInVersion;
  PoolPtr<char> list(ListPackageLanguages(own));
  for (const char* at = list.get(); at && *at;) {
    char language[kLanguageChars] = {};
    size_t n = 0;
    // Copies at most 31 characters, so the terminator stays; a longer code is cut, but the scan
    // still runs to its ';'.
    for (; at[n] && at[n] != ';'; n++)
      if (n + 1 < sizeof language) language[n] = at[n];
    // For "en-US;fr-FR" n is 5 and the step of 6 lands on 'f'; the last code has no ';', so the
    // step lands on the terminator and the loop ends.
    at += at[n] ? n + 1 : n;
    if (!Refill(strings, own, language, kVersionLineString, version, false)) break;
    if (with_title && !Refill(strings, own, language, kSetupTitleString, version, true)) break;
  }
  PoolPtr<efi::Char16> line(GetHiiString(kOwnPackage, kVersionLineString));
  DebugLog("Setup: version line \"%s\"\n", line ? line.get() : u"");
}

}  // namespace

efi::Status ReadFirmwareVersion(FirmwareVersion* version) {
  efi::VersionProviderProtocol* provider = nullptr;
  EFI_TRY(platform::Boot().LocateProtocol(&efi::kVersionProviderGuid, nullptr,
                                          reinterpret_cast<void**>(&provider)));
  if (!provider || !provider->GetText) return EFI_NOT_FOUND;
  char* text = nullptr;
  uint64_t size = 0;
  EFI_TRY(provider->GetText(efi::kFirmwareVersionText, &text, &size));
  // The size is the provider's word; the text must still hold every digit inside it.
  if (!text || size < kVersionTextChars) return EFI_INVALID_PARAMETER;
  platform::ByteReader reader(text, size_t(size));
  // Parsed into a local first, so the caller's numbers change only when all four fields are valid.
  FirmwareVersion read;
  if (!ReadDigits(reader, kMajor, &read.major) || !ReadDigits(reader, kMinor, &read.minor) ||
      !ReadDigits(reader, kBuild, &read.build) || !ReadDigits(reader, kYear, &read.year))
    return EFI_INVALID_PARAMETER;
  *version = read;
  return EFI_SUCCESS;
}

efi::Status FormatVersionText(efi::Char16* text, size_t chars, const FirmwareVersion& version) {
  if (!text || !chars) return EFI_INVALID_PARAMETER;
  if (!TakesOnlyNumbers(text)) return EFI_UNSUPPORTED;
  // The text is the format itself, so the output needs a buffer of its own; writing in place would
  // overwrite conversions not yet read.
  PoolPtr<efi::Char16> out(static_cast<efi::Char16*>(PoolAllocZero(chars * sizeof(efi::Char16))));
  if (!out) return EFI_OUT_OF_RESOURCES;
  FormatWideSized(out.get(), chars, text, version.major, version.minor, version.build, version.year);
  // Copies all `chars` characters, so `text` must have room for that many, whatever its present
  // length.
  std::memcpy(text, out.get(), chars * sizeof(efi::Char16));
  return EFI_SUCCESS;
}

void FillTitleAndVersionStrings() { Fill(true); }
void RefreshVersionStrings() { Fill(false); }

}  // namespace engine
