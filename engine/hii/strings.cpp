#include "engine/hii/strings.h"

#include <cstring>
#include <string_view>

#include "engine/context.h"
#include "engine/core/nvram.h"
#include "engine/core/pool.h"
#include "engine/core/text.h"
#include "platform/system.h"
#include "platform/uefi/simple_text.h"
#include "platform/uefi/unicode_collation.h"

namespace engine {
namespace {

constexpr char16_t kPlatformLangName[] = u"PlatformLang";
constexpr char16_t kPlatformLangCodesName[] = u"PlatformLangCodes";
constexpr efi::StringId kLanguageNameString = 1;
constexpr efi::StringId kLanguageNameInEnglishString = 2;
constexpr size_t kLanguageCodeMax = 40;
constexpr size_t kGlyphWidthEntries = 0x10000;

HiiState& State() { return Ctx().hii; }

efi::HiiHandle Resolve(efi::HiiHandle package) {
  return package == kOwnPackage ? Ctx().startup.own_hii : package;
}

template <class T>
efi::Status Locate(const efi::Guid& guid, T** out) {
  return platform::Boot().LocateProtocol(&guid, nullptr, reinterpret_cast<void**>(out));
}

// Entry `index` of a ';'-separated list, copied into `out`; false past the end.
bool ListEntry(const char* list, size_t index, char* out, size_t out_size) {
  for (size_t i = 0; list && *list; i++) {
    const char* end = std::strchr(list, ';');
    size_t n = end ? size_t(end - list) : std::strlen(list);
    if (i == index) {
      if (n >= out_size) n = out_size - 1;
      std::memcpy(out, list, n);
      out[n] = 0;
      return true;
    }
    if (!end) break;
    list = end + 1;
  }
  return false;
}

// The package's languages, remembered per package until the database tells of a change to its list (or
// the handle goes and its value comes back with another list). The pointer lasts until the next call into
// the database: a caller that writes strings meanwhile takes its own copy (`OwnPackageLanguages`).
const char* PackageLanguages(efi::HiiHandle package) {
  HiiState& s = State();
  for (auto& r : s.remembered)
    if (r.list && r.package == package) return r.list;
  char* list = ListPackageLanguages(package);
  if (!list) return nullptr;
  auto& slot = s.remembered[s.next_remembered];
  FreePool(slot.list);
  slot = {package, list};
  s.next_remembered = (s.next_remembered + 1) % HiiState::kRememberedPackages;
  return list;
}

char* OwnPackageLanguages(efi::HiiHandle package) {
  const char* list = PackageLanguages(package);
  return list ? DuplicateAsciiString(list) : nullptr;
}

// Copies a language code into a buffer of kLanguageCodeMax characters.
void CopyCode(char* out, const char* code) {
  size_t n = std::strlen(code);
  if (n >= kLanguageCodeMax) n = kLanguageCodeMax - 1;
  std::memcpy(out, code, n);
  out[n] = 0;
}

void ToAscii(const efi::Char16* wide, char* out, size_t out_size) {
  size_t i = 0;
  for (; wide && wide[i] && i + 1 < out_size; i++) out[i] = char(wide[i] & 0x7F);
  out[i] = 0;
}

// Reads the string in the best language for the candidates, else in the package's first language; when the
// database refuses that language, in each of the package's languages in turn.
efi::Status ReadString(efi::HiiHandle package, efi::StringId id,
                       std::initializer_list<const char*> candidates, size_t* size, efi::Char16* buffer) {
  EFI_TRY(LocateHiiProtocols());
  efi::HiiString* strings = State().protocols.string;
  const char* list = PackageLanguages(package);
  if (!list || !*list) return EFI_NOT_FOUND;
  char first[kLanguageCodeMax];
  if (!ListEntry(list, 0, first, sizeof first)) return EFI_NOT_FOUND;
  char* best = nullptr;
  for (const char* candidate : candidates) {
    if (candidate && *candidate && (best = PickBestLanguage(list, {candidate}))) break;
  }
  if (!best) best = DuplicateAsciiString(first);
  if (!best) return EFI_OUT_OF_RESOURCES;
  uint64_t got = *size;
  efi::Status status = strings->GetString(strings, best, package, id, buffer, &got, nullptr);
  FreePool(best);
  if (status != EFI_INVALID_LANGUAGE) {
    *size = size_t(got);
    return status;
  }
  return GetStringAnyLanguage(list, package, id, buffer, size);
}

}  // namespace

efi::Status LocateHiiProtocols() {
  HiiState& s = State();
  if (!platform::Sys().boot) return EFI_NOT_READY;
  HiiProtocols& p = s.protocols;
  if (!p.font) EFI_TRY(Locate(efi::kHiiFontProtocolGuid, &p.font));
  if (!p.database) EFI_TRY(Locate(efi::kHiiDatabaseProtocolGuid, &p.database));
  if (!p.string) EFI_TRY(Locate(efi::kHiiStringProtocolGuid, &p.string));
  if (!s.routing_located) {
    EFI_TRY(Locate(efi::kHiiConfigRoutingProtocolGuid, &p.routing));
    s.routing_located = true;
  }
  return EFI_SUCCESS;
}

const HiiProtocols& Hii() { return State().protocols; }

efi::Status LocateUnicodeCollation(void** collation) {
  if (!efi::IsError(
          platform::Boot().LocateProtocol(&efi::kUnicodeCollation2ProtocolGuid, nullptr, collation)))
    return EFI_SUCCESS;
  return platform::Boot().LocateProtocol(&efi::kUnicodeCollationProtocolGuid, nullptr, collation);
}

char* ListPackageLanguages(efi::HiiHandle package) {
  if (efi::IsError(LocateHiiProtocols())) return nullptr;
  efi::HiiString* strings = State().protocols.string;
  uint64_t size = 0;
  char probe = 0;
  if (strings->GetLanguages(strings, package, &probe, &size) != EFI_BUFFER_TOO_SMALL || !size) return nullptr;
  auto* list = static_cast<char*>(PoolAllocZero(size + 1));
  if (!list) return nullptr;
  if (efi::IsError(strings->GetLanguages(strings, package, list, &size))) {
    FreePool(list);
    return nullptr;
  }
  return list;
}

char* PickBestLanguage(const char* supported, std::initializer_list<const char*> candidates) {
  for (const char* candidate : candidates) {
    if (!candidate || !*candidate || !supported) continue;
    size_t whole = std::strlen(candidate);
    const char* dash = std::strchr(candidate, '-');
    size_t primary = dash ? size_t(dash - candidate) : whole;
    char entry[kLanguageCodeMax];
    char match[kLanguageCodeMax] = {};
    for (size_t i = 0; ListEntry(supported, i, entry, sizeof entry); i++) {
      if (std::strncmp(entry, candidate, whole) == 0) {
        std::memcpy(match, entry, sizeof match);
        break;
      }
      // Agreement on the primary subtag also matches; a later such entry replaces an earlier one.
      if (primary && std::strncmp(entry, candidate, primary) == 0 &&
          (entry[primary] == 0 || entry[primary] == '-'))
        std::memcpy(match, entry, sizeof match);
    }
    if (match[0]) return DuplicateAsciiString(match);
  }
  return nullptr;
}

efi::Status GetStringAnyLanguage(const char* supported, efi::HiiHandle package, efi::StringId id,
                                 efi::Char16* buffer, size_t* size) {
  EFI_TRY(LocateHiiProtocols());
  efi::HiiString* strings = State().protocols.string;
  efi::Status status = EFI_NOT_FOUND;
  char language[kLanguageCodeMax];
  for (size_t i = 0; ListEntry(supported, i, language, sizeof language); i++) {
    uint64_t got = *size;
    status = strings->GetString(strings, language, package, id, buffer, &got, nullptr);
    *size = size_t(got);
    if (status != EFI_INVALID_LANGUAGE) break;
  }
  return status;
}

const char* CachedPlatformLanguage(bool reread) {
  HiiState& s = State();
  if (reread || !s.cached_platform_language) {
    size_t size = 0;
    char* value =
        static_cast<char*>(GetVariableBuffer(kPlatformLangName, efi::kGlobalVariableGuid, nullptr, &size));
    if (value || !s.cached_platform_language) {
      FreePool(s.cached_platform_language);
      s.cached_platform_language = value ? value : DuplicateAsciiString(kFallbackLanguage);
    }
  }
  return s.cached_platform_language ? s.cached_platform_language : kFallbackLanguage;
}

void SetCurrentLanguage(const char* code) {
  HiiState& s = State();
  if (!code) return;
  std::strncpy(s.platform_language, code, sizeof s.platform_language - 1);
  s.platform_language[sizeof s.platform_language - 1] = 0;
  s.platform_language_read = true;
  if (char* copy = DuplicateAsciiString(code)) {
    FreePool(s.cached_platform_language);
    s.cached_platform_language = copy;
  }
}

const char* CurrentLanguage() {
  HiiState& s = State();
  if (!s.platform_language_read) {
    s.platform_language_read = true;
    size_t size = 0;
    char* value =
        static_cast<char*>(GetVariableBuffer(kPlatformLangName, efi::kGlobalVariableGuid, nullptr, &size));
    if (value) {
      std::strncpy(s.platform_language, value, sizeof s.platform_language - 1);
      FreePool(value);
    }
  }
  return s.platform_language[0] ? s.platform_language : nullptr;
}

efi::Status GetPackageString(efi::HiiHandle package, efi::StringId id, size_t* size, efi::Char16* buffer) {
  return ReadString(Resolve(package), id, {CachedPlatformLanguage(true), kFallbackLanguage}, size, buffer);
}

efi::Status GetPackageStringIn(efi::HiiHandle package, efi::StringId id, const char* language, size_t* size,
                               efi::Char16* buffer) {
  return ReadString(Resolve(package), id, {language, CachedPlatformLanguage(false), kFallbackLanguage}, size,
                    buffer);
}

namespace {
efi::Char16* ReadHiiString(efi::HiiHandle package, efi::StringId id, const efi::Char16* language);
}  // namespace

void SetConsoleTextFallback(bool on) { State().console_fallback = on; }

namespace {
// The English name of the language whose own name is `text`, or null.
const efi::Char16* EnglishLanguageName(const efi::Char16* text) {
  const LanguageList& list = Languages();
  for (size_t i = 0; i < list.count; i++) {
    const LanguageRecord& r = list.records[i];
    if (r.display_name && r.english_name && StrCmp(r.display_name, text) == 0) return r.english_name;
  }
  return nullptr;
}
}  // namespace

efi::Char16* GetHiiString(efi::HiiHandle package, efi::StringId id, const efi::Char16* language) {
  efi::Char16* text = ReadHiiString(package, id, language);
  if (!text || language || !State().console_fallback) return text;
  efi::SystemTable* table = platform::Sys().table;
  efi::SimpleTextOutput* out = table ? table->con_out : nullptr;
  if (!out || !efi::IsError(out->TestString(out, text))) return text;
  // The console has no glyphs for some of it (a CJK text on the display's console): its English text
  // reads where blanks would stand, and a language's own name (the same in every language) its name in
  // English.
  efi::Char16* english = ReadHiiString(package, id, kFallbackLanguageWide);
  if (english && efi::IsError(out->TestString(out, english))) {
    if (const efi::Char16* name = EnglishLanguageName(english)) {
      FreePool(english);
      english = DuplicateString(name);
    }
  }
  if (!english) return text;
  FreePool(text);
  return english;
}

namespace {
efi::Char16* ReadHiiString(efi::HiiHandle package, efi::StringId id, const efi::Char16* language) {
  if (efi::IsError(LocateHiiProtocols())) return nullptr;
  package = Resolve(package);
  if (!package) return nullptr;
  char wanted[kLanguageCodeMax] = {};
  if (language)
    ToAscii(language, wanted, sizeof wanted);
  else if (const char* current = CurrentLanguage())
    CopyCode(wanted, current);
  size_t size = 0;
  efi::Char16 probe[1];
  efi::Status status = GetPackageStringIn(package, id, wanted, &size, nullptr);
  if (status == EFI_INVALID_PARAMETER) {
    size = sizeof probe;
    status = GetPackageStringIn(package, id, wanted, &size, probe);
  }
  // A package that lists no language the look-up could use may still answer in the platform's own.
  efi::HiiString* strings = State().protocols.string;
  const char* answered = nullptr;
  if (status != EFI_BUFFER_TOO_SMALL && status != EFI_SUCCESS) {
    size = 0;
    for (const char* language_code : {kDefaultLanguage, kFallbackLanguage}) {
      uint64_t got = 0;
      if (strings->GetString(strings, language_code, package, id, nullptr, &got, nullptr) ==
          EFI_BUFFER_TOO_SMALL) {
        size = size_t(got);
        answered = language_code;
        break;
      }
    }
  }
  if (!size) return nullptr;
  auto* text = static_cast<efi::Char16*>(PoolAllocZero(size + sizeof(efi::Char16)));
  if (!text) return nullptr;
  // The same look-up again answers in the same language, now with room for the text.
  uint64_t got = size;
  efi::Status read = answered ? strings->GetString(strings, answered, package, id, text, &got, nullptr)
                              : GetPackageStringIn(package, id, wanted, &size, text);
  if (efi::IsError(read)) {
    FreePool(text);
    return nullptr;
  }
  return text;
}
}  // namespace

uint64_t SetPackageString(efi::HiiHandle package, efi::StringId id, const efi::Char16* language,
                          const efi::Char16* text) {
  efi::Status status = LocateHiiProtocols();
  if (efi::IsError(status) || !text) return (uint64_t(status) << 16) | kNoString;
  package = Resolve(package);
  const char* list = PackageLanguages(package);
  if (!list || !*list) return kNoString;
  char wanted[kLanguageCodeMax] = {};
  ToAscii(language, wanted, sizeof wanted);
  char* best = PickBestLanguage(list, {wanted});
  if (!best) return kNoString;
  efi::HiiString* strings = State().protocols.string;
  if (id)
    status = strings->SetString(strings, package, id, best, text, nullptr);
  else
    status = strings->NewString(strings, package, &id, best, nullptr, text, nullptr);
  FreePool(best);
  return efi::IsError(status) ? kNoString : id;
}

efi::StringId NewTokenAllLanguages(efi::HiiHandle package, const efi::Char16* text) {
  package = Resolve(package);
  if (efi::IsError(LocateHiiProtocols()) || !text) return kNoString;
  // A new string can tell the database's listeners of a change, which drops the remembered list.
  PoolPtr<char> own(OwnPackageLanguages(package));
  const char* list = own.get();
  if (!list) return kNoString;
  efi::Char16 wide[kLanguageCodeMax];
  auto widen = [&](const char* code) {
    size_t i = 0;
    for (; code[i] && i + 1 < kLanguageCodeMax; i++) wide[i] = efi::Char16(uint8_t(code[i]));
    wide[i] = 0;
    return wide;
  };
  char language[kLanguageCodeMax];
  size_t languages = 0;
  while (ListEntry(list, languages, language, sizeof language)) languages++;
  if (!languages) return kNoString;
  ListEntry(list, 0, language, sizeof language);
  uint64_t created = SetPackageString(package, 0, widen(language), text);
  if (efi::StringId(created) == kNoString) return kNoString;
  efi::StringId first_id = efi::StringId(created), id = first_id;
  // A package whose languages have different string counts can refuse the id in one of them; that
  // language then makes a new id, which must hold the text in every language again. Each language makes
  // at most one id, so the restarts end.
  bool made[64] = {};
  made[0] = true;
  for (size_t restarts = 0; restarts <= languages; restarts++) {
    bool complete = true;
    for (size_t i = 0; i < languages && i < std::size(made); i++) {
      ListEntry(list, i, language, sizeof language);
      if (efi::StringId(SetPackageString(package, id, widen(language), text)) != kNoString) continue;
      if (made[i]) return first_id;
      uint64_t fresh = SetPackageString(package, 0, widen(language), text);
      if (efi::StringId(fresh) == kNoString) return first_id;
      made[i] = true;
      id = efi::StringId(fresh);
      complete = false;
      break;
    }
    if (complete) return id;
  }
  return first_id;
}

efi::StringId SetTokenAllLanguages(efi::HiiHandle package, efi::StringId id, const efi::Char16* text,
                                   bool* complete) {
  if (complete) *complete = false;
  if (!text) return id;
  if (!id) {
    efi::StringId made = NewTokenAllLanguages(package, text);
    if (made == kNoString) return id;
    if (complete) *complete = true;
    return made;
  }
  package = Resolve(package);
  if (efi::IsError(LocateHiiProtocols())) return id;
  PoolPtr<char> own(OwnPackageLanguages(package));
  const char* list = own.get();
  char language[kLanguageCodeMax];
  efi::Char16 wide[kLanguageCodeMax];
  bool all = list && *list;
  for (size_t i = 0; list && ListEntry(list, i, language, sizeof language); i++) {
    size_t k = 0;
    for (; language[k]; k++) wide[k] = efi::Char16(uint8_t(language[k]));
    wide[k] = 0;
    if (efi::StringId(SetPackageString(package, id, wide, text)) == kNoString) all = false;
  }
  if (complete) *complete = all;
  return id;
}

void ClearTokenAllLanguages(efi::HiiHandle package, efi::StringId id) {
  package = Resolve(package);
  PoolPtr<char> own(OwnPackageLanguages(package));
  const char* list = own.get();
  char language[kLanguageCodeMax];
  efi::Char16 wide[kLanguageCodeMax];
  for (size_t i = 0; id && id != kNoString && ListEntry(list, i, language, sizeof language); i++) {
    size_t k = 0;
    for (; language[k]; k++) wide[k] = efi::Char16(uint8_t(language[k]));
    wide[k] = 0;
    efi::Ignore(efi::Status{SetPackageString(package, id, wide, u"") >> 16});
  }
}

namespace {

// The language of a code: its part before the first '-'.
std::string_view PrimaryTag(std::string_view code) { return code.substr(0, code.find('-')); }

// A bare code ("en") that the list also holds with a region ("en-US"): the same language, which the list
// keeps once, under the code that names it fully.
bool NamedWithRegion(const char* codes, const char* code) {
  std::string_view bare(code);
  if (bare.empty() || bare.find('-') != std::string_view::npos) return false;
  char other[kLanguageCodeMax];
  for (size_t i = 0; ListEntry(codes, i, other, sizeof other); i++)
    if (std::string_view(other) != bare && PrimaryTag(other) == bare) return true;
  return false;
}

// Whether the list names the code: in full, or a bare code by its language.
bool ListNames(const char* codes, std::string_view code) {
  char entry[kLanguageCodeMax];
  for (size_t i = 0; ListEntry(codes, i, entry, sizeof entry); i++)
    if (code == entry || (code.find('-') == std::string_view::npos && PrimaryTag(entry) == code)) return true;
  return false;
}

// `codes` (taken), and when it does not name the platform's language, the languages of setup's own package
// that it lacks after it, in the package's order: a board may present a language of setup's that its
// firmware's menus leave out. System Language numbers its options in the package's order, so the language
// shown is then the option shown.
char* WithOwnLanguages(char* codes) {
  size_t size = 0;
  PoolPtr<char> shown(
      static_cast<char*>(GetVariableBuffer(kPlatformLangName, efi::kGlobalVariableGuid, nullptr, &size)));
  if (!shown || !size) return codes;
  std::string_view current(shown.get(), size);
  current = current.substr(0, current.find('\0'));
  const char* own = PackageLanguages(Resolve(kOwnPackage));
  if (current.empty() || !own || ListNames(codes, current) || !ListNames(own, current)) return codes;
  char entry[kLanguageCodeMax];
  size_t listed = std::strlen(codes), length = listed;
  for (size_t i = 0; ListEntry(own, i, entry, sizeof entry); i++)
    if (!ListNames(codes, entry)) length += 1 + std::strlen(entry);
  auto* joined = static_cast<char*>(PoolAlloc(length + 1));
  if (!joined) return codes;
  std::memcpy(joined, codes, listed);
  size_t at = listed;
  for (size_t i = 0; ListEntry(own, i, entry, sizeof entry); i++) {
    if (ListNames(codes, entry)) continue;
    size_t n = std::strlen(entry);
    joined[at++] = ';';
    std::memcpy(joined + at, entry, n);
    at += n;
  }
  joined[at] = 0;
  FreePool(codes);
  return joined;
}

}  // namespace

void BuildLanguageList() {
  FreeLanguageList();
  size_t size = 0;
  auto* codes =
      static_cast<char*>(GetVariableBuffer(kPlatformLangCodesName, efi::kGlobalVariableGuid, nullptr, &size));
  if (!codes || !*codes) {
    FreePool(codes);
    codes =
        static_cast<char*>(GetVariableBuffer(kPlatformLangName, efi::kGlobalVariableGuid, nullptr, &size));
  }
  if (!codes || !*codes) {
    FreePool(codes);
    codes = DuplicateAsciiString(kFallbackLanguage);
  }
  if (!codes) return;
  codes = WithOwnLanguages(codes);
  char code[kLanguageCodeMax];
  size_t count = 0;
  while (ListEntry(codes, count, code, sizeof code)) count++;
  LanguageList& list = State().languages;
  list.records = static_cast<LanguageRecord*>(PoolAllocZero(sizeof(LanguageRecord) * (count ? count : 1)));
  if (!list.records) {
    FreePool(codes);
    return;
  }
  for (size_t i = 0; i < count; i++) {
    ListEntry(codes, i, code, sizeof code);
    if (NamedWithRegion(codes, code)) continue;
    LanguageRecord& r = list.records[list.count++];
    r.code = DuplicateAsciiString(code);
    r.wide_code = AsciiToWide(code);
    r.display_name = GetHiiString(kOwnPackage, kLanguageNameString, r.wide_code);
    r.name_id = r.display_name ? NewTokenAllLanguages(kOwnPackage, r.display_name) : kNoString;
    r.english_name = GetHiiString(kOwnPackage, kLanguageNameInEnglishString, r.wide_code);
  }
  FreePool(codes);
}

const LanguageList& Languages() { return State().languages; }

bool FindLanguage(const void* code, size_t size, size_t* index) {
  const LanguageList& list = State().languages;
  if (!code || !index) return false;
  // The stored code up to its terminator.
  std::string_view stored(static_cast<const char*>(code), size);
  stored = stored.substr(0, stored.find('\0'));
  if (stored.empty()) return false;
  for (size_t i = 0; i < list.count; i++)
    if (list.records[i].code && stored == list.records[i].code) return *index = i, true;
  if (stored.find('-') != std::string_view::npos) return false;
  for (size_t i = 0; i < list.count; i++)
    if (list.records[i].code && PrimaryTag(list.records[i].code) == stored) return *index = i, true;
  return false;
}

void FreeLanguageList() {
  LanguageList& list = State().languages;
  for (size_t i = 0; list.records && i < list.count; i++) {
    FreePool(list.records[i].code);
    FreePool(list.records[i].wide_code);
    FreePool(list.records[i].display_name);
    FreePool(list.records[i].english_name);
  }
  FreePool(list.records);
  list = {};
}

uint32_t GetTextWidth(const efi::Char16* text) {
  if (!text) return 0;
  HiiState& s = State();
  if (!s.glyph_widths) s.glyph_widths = static_cast<uint8_t*>(PoolAllocZero(kGlyphWidthEntries));
  if (!s.glyph_widths || efi::IsError(LocateHiiProtocols())) return 0;
  efi::HiiFont* font = s.protocols.font;
  uint32_t pixels = 0;
  for (const efi::Char16* c = text; *c; c++) {
    uint8_t& width = s.glyph_widths[*c];
    if (!width) {
      efi::ImageOutput* image = nullptr;
      efi::Status status = font->GetGlyph(font, *c, nullptr, &image, nullptr);
      if (efi::IsError(status)) break;
      if (image) {
        width = uint8_t(image->width);
        FreePool(image->bitmap);
        FreePool(image);
      } else {
        // No glyph in the font: it is drawn as a blank.
        uint8_t& blank = s.glyph_widths[u' '];
        if (!blank) blank = kNarrowGlyphPixels;
        width = blank;
      }
    }
    pixels += width;
  }
  return pixels / kNarrowGlyphPixels * kCellWidthUnits;
}

uint32_t GetTokenWidth(efi::HiiHandle package, efi::StringId id) {
  PoolPtr<efi::Char16> text(GetHiiString(package, id));
  return text ? GetTextWidth(text.get()) / kCellWidthUnits : 0;
}

uint32_t GetTokenMaxLineWidth(efi::HiiHandle package, efi::StringId id) {
  PoolPtr<efi::Char16> text(GetHiiString(package, id));
  if (!text) return 0;
  uint32_t widest = 0;
  // Each line is measured in place, cut off at its CR for the length of the measurement.
  for (efi::Char16* line = text.get();;) {
    efi::Char16* end = line;
    while (*end && !(end[0] == u'\r' && end[1] == u'\n')) end++;
    efi::Char16 kept = *end;
    *end = 0;
    uint32_t width = GetTextWidth(line) / kCellWidthUnits;
    *end = kept;
    if (width > widest) widest = width;
    if (!kept) return widest;
    line = end + 2;
  }
}

efi::Status StringToBitmap(const efi::Char16* text, efi::BltPixel foreground, efi::BltPixel background,
                           uint32_t* width, efi::BltPixel** pixels, uint32_t* height) {
  if (!text || !width || !pixels || !height) return EFI_INVALID_PARAMETER;
  EFI_TRY(LocateHiiProtocols());
  efi::HiiFont* font = State().protocols.font;
  efi::FontDisplayInfo info{};
  info.foreground_color = foreground;
  info.background_color = background;
  info.font_info_mask =
      efi::font_info_mask::kSysFont | efi::font_info_mask::kSysSize | efi::font_info_mask::kSysStyle;
  // A first rendering sizes the line.
  efi::ImageOutput* sized = nullptr;
  efi::RowInfo* rows = nullptr;
  uint64_t row_count = 0;
  EFI_TRY(font->StringToImage(font, efi::hii_out_flag::kWrap, text, &info, &sized, 0, 0, &rows, &row_count,
                              nullptr));
  uint32_t w = sized ? sized->width : 0, h = sized ? sized->height : 0;
  if (rows && row_count) {
    w = uint32_t(rows[0].line_width);
    h = uint32_t(rows[0].line_height);
  }
  if (sized) FreePool(sized->bitmap);
  FreePool(sized);
  FreePool(rows);
  if (!w || !h) return EFI_NOT_FOUND;
  auto* bitmap = static_cast<efi::BltPixel*>(PoolAllocZero(size_t(w) * h * sizeof(efi::BltPixel)));
  auto* image = static_cast<efi::ImageOutput*>(PoolAllocZero(sizeof(efi::ImageOutput)));
  if (!bitmap || !image) {
    FreePool(bitmap);
    FreePool(image);
    return EFI_OUT_OF_RESOURCES;
  }
  image->width = uint16_t(w);
  image->height = uint16_t(h);
  image->bitmap = bitmap;
  efi::Status status = font->StringToImage(font, efi::hii_out_flag::kWrap, text, &info, &image, 0, 0, nullptr,
                                           nullptr, nullptr);
  FreePool(image);
  if (efi::IsError(status)) {
    FreePool(bitmap);
    return status;
  }
  *width = w;
  *height = h;
  *pixels = bitmap;
  return EFI_SUCCESS;
}

void FreeTextWidthCache() { efi::Ignore(FreePoolAndClear(&State().glyph_widths)); }

void ForgetPackageLanguages(efi::HiiHandle package) {
  for (auto& r : State().remembered) {
    if (package && r.package != package) continue;
    FreePool(r.list);
    r = {};
  }
}

}  // namespace engine
