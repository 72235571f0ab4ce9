// HII strings and languages: the HII protocols, the language of a string, reading and writing strings in
// package lists, the platform language list and the display width of text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "platform/uefi/hii.h"

namespace engine {

// Stands for the program's own package list in the look-ups below.
inline const efi::HiiHandle kOwnPackage = reinterpret_cast<efi::HiiHandle>(~uintptr_t(0));
inline constexpr efi::StringId kNoString = 0xFFFF;
inline constexpr char kFallbackLanguage[] = "en-US";
inline constexpr efi::Char16 kFallbackLanguageWide[] = u"en-US";
// The platform's default language code: a build setting; equal to the fallback, only the requested
// language and the fallback are tried.
inline constexpr char kDefaultLanguage[] = "en-US";

struct HiiProtocols {
  efi::HiiFont* font = nullptr;
  efi::HiiDatabase* database = nullptr;
  efi::HiiString* string = nullptr;
  efi::HiiConfigRouting* routing = nullptr;
};

// Locates HII Font, Database and String (the first failure is returned) and Config Routing; each is
// located once and kept.
efi::Status LocateHiiProtocols();
const HiiProtocols& Hii();
efi::Status LocateUnicodeCollation(void** collation);

// A new copy of the string in the given language (null: the current language), else in the fallback
// language, else in the package's first language; null when there is none.
efi::Char16* GetHiiString(efi::HiiHandle package, efi::StringId id, const efi::Char16* language = nullptr);
// While on, a text read without a language of its own that the console says it cannot draw (Simple Text
// Output's TestString) is read in English instead: the text screen shows what the console can draw rather
// than blanks.
void SetConsoleTextFallback(bool on);
efi::Status GetPackageString(efi::HiiHandle package, efi::StringId id, size_t* size, efi::Char16* buffer);
efi::Status GetPackageStringIn(efi::HiiHandle package, efi::StringId id, const char* language, size_t* size,
                               efi::Char16* buffer);
// The package's ';'-separated languages (a new pool copy), or null.
char* ListPackageLanguages(efi::HiiHandle package);
// The supported entry that best matches the first candidate that has a match (a new copy), or null.
char* PickBestLanguage(const char* supported, std::initializer_list<const char*> candidates);
efi::Status GetStringAnyLanguage(const char* supported, efi::HiiHandle package, efi::StringId id,
                                 efi::Char16* buffer, size_t* size);

// The ASCII value of "PlatformLang" (the fallback when it cannot be read); re-read on request.
const char* CachedPlatformLanguage(bool reread);
// The language the front end chose: every later look-up without a language uses it.
void SetCurrentLanguage(const char* code);
const char* CurrentLanguage();

// Writes a string in the package's best language for `language` (id 0: a new string). The low 16 bits of
// the result are the id, kNoString on failure.
uint64_t SetPackageString(efi::HiiHandle package, efi::StringId id, const efi::Char16* language,
                          const efi::Char16* text);
// A new id that holds the text in every language of the package; kNoString on failure.
efi::StringId NewTokenAllLanguages(efi::HiiHandle package, const efi::Char16* text);
// Writes the text under `id` in every language of the package (id 0: a new id, as NewTokenAllLanguages
// makes it). Returns the id that holds the text; with no text, or when the new id cannot be made, the given
// id, its strings as they were. `complete` (may be null) tells whether every language took the text.
efi::StringId SetTokenAllLanguages(efi::HiiHandle package, efi::StringId id, const efi::Char16* text,
                                   bool* complete = nullptr);
// Overwrites the id's text with an empty one in every language of the package, so that nothing it held
// (an entered password, say) stays readable in the database.
void ClearTokenAllLanguages(efi::HiiHandle package, efi::StringId id);

// One platform language, in the order of "PlatformLangCodes". A bare code ("en") that the list also names
// with a region ("en-US") is one language, listed once, under the regional code.
struct LanguageRecord {
  char* code;
  efi::Char16* wide_code;
  efi::Char16* display_name;
  efi::StringId name_id;
  efi::Char16* english_name;  // for a console without the glyphs of `display_name`
};
void BuildLanguageList();
struct LanguageList {
  LanguageRecord* records = nullptr;
  size_t count = 0;
};
const LanguageList& Languages();
void FreeLanguageList();
// The place in the language list of a stored language code (`size` bytes, a terminator among them or not):
// the record of that code, else, for a bare code, the first record of the same language. False when none.
bool FindLanguage(const void* code, size_t size, size_t* index);

// Display width in units of 19 per text cell.
inline constexpr uint32_t kCellWidthUnits = 19;
inline constexpr uint32_t kNarrowGlyphPixels = 8;
uint32_t GetTextWidth(const efi::Char16* text);
// The display width in cells of a string of the package, and of its widest line (lines end at CR LF); 0 for
// a string without text.
uint32_t GetTokenWidth(efi::HiiHandle package, efi::StringId id);
uint32_t GetTokenMaxLineWidth(efi::HiiHandle package, efi::StringId id);
void FreeTextWidthCache();

// Renders a text in the system font: a new pool image of width x height pixels.
efi::Status StringToBitmap(const efi::Char16* text, efi::BltPixel foreground, efi::BltPixel background,
                           uint32_t* width, efi::BltPixel** pixels, uint32_t* height);

// Drops the remembered language list of a package (after the database changed it), or of every package
// when none is named.
void ForgetPackageLanguages(efi::HiiHandle package = nullptr);

}  // namespace engine
