#include "engine/hii/strings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/context.h"
#include "engine/core/pool.h"
#include "engine/hii/version_strings.h"
#include "platform/uefi/version_provider.h"
#include "tests/engine/fake_uefi.h"

namespace {

constexpr efi::StringId kLanguageName = 1, kEnabled = 5, kSubmitError = 77;
constexpr efi::StringId kTextDateSunday = 60;  // the text screen's weekday names, Sunday first

// The program's own package list, as the build makes it, registered as the own package.
class OwnStrings : public testing::Test {
 protected:
  void SetUp() override {
    fake::Uefi& u = fake::Reset();
    auto list = fake::ParseStringPackages(fake::ReadFile("generated/strings.hii"));
    ASSERT_EQ(list.packages.size(), 9u);
    handle_ = std::malloc(1);
    u.hii[handle_] = list;
    engine::Ctx().startup.own_hii = handle_;
  }
  void TearDown() override {
    engine::ResetContext();
    EXPECT_TRUE(fake::Get().live.empty());
    fake::TearDown();
  }
  std::u16string Get(efi::StringId id, const char16_t* language) {
    efi::Char16* s = engine::GetHiiString(engine::kOwnPackage, id, language);
    std::u16string text = s ? s : u"<null>";
    engine::FreePool(s);
    return text;
  }
  void* handle_ = nullptr;
};

TEST_F(OwnStrings, EachLanguageAndTheFallbacks) {
  EXPECT_EQ(Get(kEnabled, u"fr-FR"), u"Activé");
  EXPECT_EQ(Get(kEnabled, u"de-DE"), u"Aktiviert");
  EXPECT_EQ(Get(kEnabled, u"fr"), u"Activé");               // the primary subtag matches
  EXPECT_EQ(Get(kSubmitError, u"xx-YY"), u"Submit error");  // a language the package lacks
  EXPECT_EQ(Get(kLanguageName, u"ja-JP"), Get(kLanguageName, u"ja-JP"));
  EXPECT_EQ(Get(kTextDateSunday + 2, u"de-DE"), u"Dienstag");
  EXPECT_EQ(Get(kTextDateSunday + 6, u"ja-JP"), u"土曜日");
  EXPECT_EQ(Get(999, u"en-US"), u"<null>");
  // The front end's language choice is what later look-ups without a language use.
  EXPECT_EQ(Get(kEnabled, nullptr), u"Enabled");
  engine::SetCurrentLanguage("de-DE");
  EXPECT_EQ(Get(kEnabled, nullptr), u"Aktiviert");
}

TEST_F(OwnStrings, NewTokenHoldsTheTextInEveryLanguage) {
  // French knows fewer strings than English; the new id must still carry the text in both.
  auto& packages = fake::Get().hii[handle_].packages;
  packages[1].strings.erase(std::prev(packages[1].strings.end()));
  efi::StringId id = engine::NewTokenAllLanguages(engine::kOwnPackage, u"Demo");
  ASSERT_NE(id, engine::kNoString);
  for (auto& p : packages) {
    ASSERT_TRUE(p.strings.count(id)) << p.language;
    EXPECT_EQ(p.strings[id], u"Demo") << p.language;
  }
  engine::ClearTokenAllLanguages(engine::kOwnPackage, id);
  for (auto& p : packages) EXPECT_EQ(p.strings[id], u"") << p.language;

  // A database that gives each language its own new ids can never hold one id everywhere: the restarts
  // end, and the first id (with the text in the first language) is returned.
  fake::Get().reserve_new_ids = false;
  efi::StringId first = engine::NewTokenAllLanguages(engine::kOwnPackage, u"Other");
  ASSERT_NE(first, engine::kNoString);
  EXPECT_EQ(packages[0].strings[first], u"Other");
}

// An existing id takes the text in every language; id 0 makes one; no text changes nothing. French lacks
// the last id, so writing that one is reported as not complete.
TEST_F(OwnStrings, SetTokenWritesTheIdInEveryLanguage) {
  auto& packages = fake::Get().hii[handle_].packages;
  efi::StringId made = engine::NewTokenAllLanguages(engine::kOwnPackage, u"Before");
  ASSERT_NE(made, engine::kNoString);
  bool complete = false;
  EXPECT_EQ(engine::SetTokenAllLanguages(engine::kOwnPackage, made, u"After", &complete), made);
  EXPECT_TRUE(complete);
  for (auto& p : packages) EXPECT_EQ(p.strings[made], u"After") << p.language;
  EXPECT_EQ(engine::SetTokenAllLanguages(engine::kOwnPackage, made, nullptr, &complete), made);
  EXPECT_FALSE(complete);
  EXPECT_EQ(packages[0].strings[made], u"After");

  efi::StringId fresh = engine::SetTokenAllLanguages(engine::kOwnPackage, 0, u"New", &complete);
  ASSERT_NE(fresh, 0);
  ASSERT_NE(fresh, engine::kNoString);
  EXPECT_TRUE(complete);
  for (auto& p : packages) EXPECT_EQ(p.strings[fresh], u"New") << p.language;

  efi::StringId last = std::prev(packages[0].strings.end())->first;
  packages[1].strings.erase(last);
  EXPECT_EQ(engine::SetTokenAllLanguages(engine::kOwnPackage, last, u"Partial", &complete), last);
  EXPECT_FALSE(complete);
  EXPECT_EQ(packages[0].strings[last], u"Partial");
}

TEST_F(OwnStrings, LanguageListWithoutPlatformVariables) {
  engine::BuildLanguageList();
  const engine::LanguageList& list = engine::Languages();
  ASSERT_EQ(list.count, 1u);
  EXPECT_STREQ(list.records[0].code, "en-US");
  EXPECT_EQ(std::u16string(list.records[0].display_name), u"English");
  EXPECT_NE(list.records[0].name_id, engine::kNoString);
}

// A platform that lists each language bare and with its region ("en;fr;en-US;fr-FR") has two languages: each
// is listed once, under its regional code, and a stored bare code finds it.
TEST_F(OwnStrings, ALanguageNamedBareAndWithItsRegionIsListedOnce) {
  const std::string codes = "en;fr;en-US;fr-FR";
  fake::Get().variables[{u"PlatformLangCodes", fake::GuidKey(efi::kGlobalVariableGuid)}] = {
      7, std::vector<uint8_t>(codes.begin(), codes.end() + 1)};
  engine::BuildLanguageList();
  const engine::LanguageList& list = engine::Languages();
  ASSERT_EQ(list.count, 2u);
  EXPECT_STREQ(list.records[0].code, "en-US");
  EXPECT_STREQ(list.records[1].code, "fr-FR");
  EXPECT_EQ(std::u16string(list.records[1].display_name), u"Français");
  struct Stored {
    std::string bytes;
    bool found;
    size_t index;
  };
  const Stored stored[] = {
      {std::string("fr-FR", 6), true, 1}, {"fr-FR", true, 1},  {std::string("fr", 3), true, 1},
      {std::string("en", 3), true, 0},    {"de-DE", false, 0}, {"", false, 0}};
  for (const Stored& s : stored) {
    size_t index = 99;
    EXPECT_EQ(engine::FindLanguage(s.bytes.data(), s.bytes.size(), &index), s.found) << s.bytes;
    if (s.found) {
      EXPECT_EQ(index, s.index) << s.bytes;
    }
  }
}

// A board may present a language of setup's own that the firmware's list leaves out: the list then goes on
// with setup's languages in the order of its package, so that System Language's option of that number is
// the language shown. A listed language, bare or in full, or one setup lacks, leaves the list as it is.
TEST_F(OwnStrings, AShownLanguageTheFirmwareDoesNotListBringsSetupsLanguagesInTheirOrder) {
  const std::vector<std::string> platform = {"en-US", "fr-FR"};
  const std::vector<std::string> own = {"en-US", "fr-FR", "zh-cht", "chs",  "ja-JP",
                                        "de-DE", "es-ES", "ru-RU",  "ko-KR"};
  struct Case {
    std::string shown;
    const std::vector<std::string>& listed;
    size_t index;  // of the language shown; the list's count where it is not found
  };
  const Case cases[] = {
      {"ja-JP", own, 4},      {"ko-KR", own, 8},      {"fr", platform, 1},
      {"fr-FR", platform, 1}, {"xx-YY", platform, 2},
  };
  const std::string codes = "en;fr;en-US;fr-FR";
  for (const Case& c : cases) {
    fake::Get().variables[{u"PlatformLangCodes", fake::GuidKey(efi::kGlobalVariableGuid)}] = {
        7, std::vector<uint8_t>(codes.begin(), codes.end() + 1)};
    fake::Get().variables[{u"PlatformLang", fake::GuidKey(efi::kGlobalVariableGuid)}] = {
        7, std::vector<uint8_t>(c.shown.begin(), c.shown.end() + 1)};
    engine::BuildLanguageList();
    const engine::LanguageList& list = engine::Languages();
    std::vector<std::string> listed;
    for (size_t i = 0; i < list.count; i++) listed.push_back(list.records[i].code);
    EXPECT_EQ(listed, c.listed) << c.shown;
    size_t index = list.count;
    engine::FindLanguage(c.shown.data(), c.shown.size() + 1, &index);
    EXPECT_EQ(index, c.index) << c.shown;
  }
}

// A console without the glyphs of a language's own name (the same text in every language, as in a
// language choice's options) shows it under its English name; other texts read in English as before.
efi::Status NoGlyphsPastKana(efi::SimpleTextOutput*, const efi::Char16* text) {
  for (; *text; text++)
    if (*text >= u'\u3000') return EFI_UNSUPPORTED;
  return EFI_SUCCESS;
}

TEST_F(OwnStrings, ALanguagesOwnNameTheConsoleCannotDrawReadsInEnglish) {
  const std::string codes = "en-US;fr-FR", shown = "ja-JP";
  fake::Get().variables[{u"PlatformLangCodes", fake::GuidKey(efi::kGlobalVariableGuid)}] = {
      7, std::vector<uint8_t>(codes.begin(), codes.end() + 1)};
  fake::Get().variables[{u"PlatformLang", fake::GuidKey(efi::kGlobalVariableGuid)}] = {
      7, std::vector<uint8_t>(shown.begin(), shown.end() + 1)};
  engine::BuildLanguageList();
  const engine::LanguageList& list = engine::Languages();
  ASSERT_EQ(list.count, 9u);
  const efi::StringId japanese = list.records[4].name_id;  // 日本語 in every language
  engine::SetCurrentLanguage("ja-JP");
  EXPECT_EQ(Get(japanese, nullptr), u"\u65E5\u672C\u8A9E");
  fake::Get().con_out.TestString = efi::kPublished<&NoGlyphsPastKana>;
  engine::SetConsoleTextFallback(true);
  EXPECT_EQ(Get(japanese, nullptr), u"Japanese");
  EXPECT_EQ(Get(kLanguageName, nullptr), u"English");  // a text with an English of its own takes that
  EXPECT_EQ(Get(list.records[1].name_id, nullptr), u"Fran\u00E7ais");
  engine::SetConsoleTextFallback(false);
}

TEST_F(OwnStrings, TextWidthInCellUnits) {
  EXPECT_EQ(engine::GetTextWidth(u""), 0u);
  EXPECT_EQ(engine::GetTextWidth(u"A"), engine::kCellWidthUnits);
  EXPECT_EQ(engine::GetTextWidth(u"A\u4e2d"), 3 * engine::kCellWidthUnits);
  EXPECT_EQ(engine::GetTextWidth(u"\ufffe"), engine::kCellWidthUnits);  // no glyph: drawn as a blank
}

TEST_F(OwnStrings, AStringsWidthAndItsWidestLineInCells) {
  bool complete = false;
  efi::StringId id =
      engine::SetTokenAllLanguages(engine::kOwnPackage, 0, u"ab\r\nA\u4e2d\u4e2dx\r\n\rcd", &complete);
  ASSERT_NE(id, engine::kNoString);
  // Lines end at CR LF only: the lone CR of the last line is one of its cells.
  EXPECT_EQ(engine::GetTokenMaxLineWidth(engine::kOwnPackage, id), 6u);
  efi::StringId plain = engine::SetTokenAllLanguages(engine::kOwnPackage, 0, u"A\u4e2dwide", &complete);
  EXPECT_EQ(engine::GetTokenWidth(engine::kOwnPackage, plain), 7u);
  EXPECT_EQ(engine::GetTokenMaxLineWidth(engine::kOwnPackage, plain), 7u);
  EXPECT_EQ(engine::GetTokenWidth(engine::kOwnPackage, 0xFFF0), 0u);
}

// The board's version provider, answering with whatever text the test gives it.
const char* provided_text = nullptr;
efi::Status ProvideVersion(uint64_t selector, char** text, uint64_t* size) {
  if (selector != efi::kFirmwareVersionText || !provided_text) return EFI_NOT_FOUND;
  *text = const_cast<char*>(provided_text);
  *size = std::strlen(provided_text);
  return EFI_SUCCESS;
}

TEST_F(OwnStrings, TitleAndVersionLinesTakeTheProvidersNumbersOrTheBuiltInOnes) {
  engine::FillTitleAndVersionStrings();
  EXPECT_EQ(Get(engine::kVersionLineString, u"en-US"), u"Version 1.00.0000. Copyright (C) 2019");
  EXPECT_EQ(Get(engine::kSetupTitleString, u"en-US"), u"Setup Utility - Copyright (C) 2019");
  auto& packages = fake::Get().hii[handle_].packages;
  for (auto& p : packages) EXPECT_EQ(p.strings[4].find(u'%'), std::u16string::npos) << p.language;

  static efi::VersionProviderProtocol provider{{}, efi::kPublished<&ProvideVersion>};
  fake::Uefi& u = fake::Get();
  u.Install(u.NewHandle(), efi::kVersionProviderGuid, &provider);
  struct Case {
    const char* text;
    const char16_t* line;
  } cases[] = {
      {"2.13.0456.2026", u"Version 2.13.0456. Copyright (C) 2026"},
      {"2.13.0456.20x6", u"Version 1.00.0000. Copyright (C) 2019"},  // not a digit where the year stands
      {"2.13.0456", u"Version 1.00.0000. Copyright (C) 2019"},       // cut short
  };
  for (const Case& c : cases) {
    provided_text = c.text;
    for (auto& p : packages) p.strings[4] = u"Version %x.%02x.%04x. Copyright (C) %x";
    engine::RefreshVersionStrings();
    EXPECT_EQ(Get(engine::kVersionLineString, u"en-US"), c.line) << c.text;
  }
  provided_text = nullptr;

  // A translation whose line asks for a text argument is left alone rather than printed from nothing;
  // a language that lacks the line ends the walk.
  packages[0].strings[4] = u"Version %s";
  packages[1].strings.erase(4);
  packages[2].strings[4] = u"%x";
  engine::RefreshVersionStrings();
  EXPECT_EQ(packages[0].strings[4], u"Version %s");
  EXPECT_EQ(packages[2].strings[4], u"%x");
}

}  // namespace
