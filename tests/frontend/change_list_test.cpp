// What F10 lists: a one-of, a number and a checkbox changed in the cache, each with its old and new text
// (a one-of's texts are strings of its own form set's package).
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/forms/forms.h"
#include "engine/hii/strings.h"
#include "engine/vars/cache.h"
#include "frontend/launch.h"
#include "frontend/pages/item_values.h"
#include "frontend/screens/change_log.h"
#include "frontend/session.h"
#include "tests/frontend/bench.h"

namespace {

// Offsets in "Setup" and variable ids of the board's Boot form.
constexpr uint32_t kSetupVariable = 0, kTimeoutVariable = 2, kFastBoot = 0xC8, kNumLock = 0xCA;

TEST(FrontEndChangeList, AOneOfANumberAndACheckboxAreListed) {
  frontend::test::Bench bench;
  std::vector<std::u16string> lines;
  bench.m.Schedule(50'000, [&] {
    const uint8_t off = 0, on = 1;
    const uint16_t wait = 3;
    EXPECT_EQ(engine::SetCachedVariableBytes(kSetupVariable, kNumLock, 1, &off), EFI_SUCCESS);
    EXPECT_EQ(engine::SetCachedVariableBytes(kSetupVariable, kFastBoot, 1, &on), EFI_SUCCESS);
    EXPECT_EQ(engine::SetCachedVariableBytes(kTimeoutVariable, 0, 2, &wait), EFI_SUCCESS);
    // A sensor reading that moved is no change of the user's.
    const engine::SetupControlRecord* reading = nullptr;
    for (uint32_t p = 0; p < engine::forms::PageCount() && !reading; p++)
      if (const engine::forms::ParsedPage* page = engine::forms::Page(p); page && page->controls)
        for (uint32_t c = 0; c < page->record.control_count && !reading; c++)
          if (page->controls[c] && frontend::pages::PromptText(*page->controls[c]) == u"CPU Temperature (°C)")
            reading = page->controls[c];
    ASSERT_NE(reading, nullptr);
    const uint16_t hotter = 99;
    EXPECT_EQ(engine::SetCachedVariableBytesQuiet(
                  reading->variable_id, engine::forms::GetQuestionOffset(reading), sizeof hotter, &hotter),
              EFI_SUCCESS);
    lines = frontend::BuildChangeLog().lines;
    frontend::CurrentSession()->gui().application().Quit();
  });
  host::Outcome outcome = bench.m.Run([] { return frontend::LaunchGraphicalSetup(nullptr, nullptr); });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_EQ(lines, (std::vector<std::u16string>{u"Setup Key Wait (seconds) [10]->[3]",
                                                u"Fast Boot [Disabled]->[Enabled]",
                                                u"Num Lock at Boot [On]->[Off]"}));
}

// What storage held when setup was entered is no change, however it is stored: a language kept as its code
// in a platform list that names each language twice (bare and with its region), and a password record longer
// than its fields.
struct StoredCase {
  const char* name;
  std::vector<std::pair<const char16_t*, std::vector<uint8_t>>> variables;
};

std::vector<uint8_t> Ascii(const char* text) {
  return {text, text + std::char_traits<char>::length(text) + 1};
}

TEST(FrontEndChangeList, ValuesAsStoredAtEntryAreNoChange) {
  const efi::Guid password_record = efi::MakeGuid("C811FA38-42C8-4579-A9BB-60E94EDDFB34");
  std::vector<uint8_t> long_record(30'000, 0);
  const StoredCase cases[] = {
      {"english", {{u"PlatformLangCodes", Ascii("en;fr;en-US;fr-FR")}, {u"PlatformLang", Ascii("en-US")}}},
      {"french", {{u"PlatformLangCodes", Ascii("en;fr;en-US;fr-FR")}, {u"PlatformLang", Ascii("fr-FR")}}},
      {"long password record", {{u"OrlZulSetup", long_record}}},
  };
  for (const StoredCase& c : cases) {
    SCOPED_TRACE(c.name);
    frontend::test::Bench bench;
    for (const auto& [name, bytes] : c.variables)
      bench.m.SetVariable(name, name[0] == u'O' ? password_record : efi::kGlobalVariableGuid, bytes);
    std::vector<std::u16string> lines{u"not built"};
    bench.m.Schedule(50'000, [&] {
      engine::BuildLanguageList();  // as the power-on screen builds it
      lines = frontend::BuildChangeLog().lines;
      frontend::CurrentSession()->gui().application().Quit();
    });
    host::Outcome outcome = bench.m.Run([] { return frontend::LaunchGraphicalSetup(nullptr, nullptr); });
    ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
    EXPECT_EQ(lines, std::vector<std::u16string>{});
  }
}

// The language changed from the stored "en-US" to French in a platform list that names each language bare and
// with its region: listed by the two languages' names.
TEST(FrontEndChangeList, ALanguageChangeIsListedByTheLanguagesNames) {
  frontend::test::Bench bench;
  bench.m.SetVariable(u"PlatformLangCodes", efi::kGlobalVariableGuid, Ascii("en;fr;en-US;fr-FR"));
  bench.m.SetVariable(u"PlatformLang", efi::kGlobalVariableGuid, Ascii("en-US"));
  std::vector<std::u16string> lines;
  bench.m.Schedule(50'000, [&] {
    engine::BuildLanguageList();
    const engine::LanguageList& languages = engine::Languages();
    uint16_t french = 0;
    while (french < languages.count && std::string_view(languages.records[french].code) != "fr-FR") french++;
    EXPECT_EQ(engine::SetCachedVariableBytes(engine::variable_id::kLanguage, 0, sizeof french, &french),
              EFI_SUCCESS);
    lines = frontend::BuildChangeLog().lines;
    frontend::CurrentSession()->gui().application().Quit();
  });
  host::Outcome outcome = bench.m.Run([] { return frontend::LaunchGraphicalSetup(nullptr, nullptr); });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_EQ(lines, std::vector<std::u16string>{u"System Language [English]->[Français]"});
  EXPECT_EQ(bench.m.Variable(u"PlatformLang", efi::kGlobalVariableGuid), Ascii("fr-FR"));
}

}  // namespace
