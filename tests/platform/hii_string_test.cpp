#include <gtest/gtest.h>

#include "tests/platform/hii_fixture.h"

namespace hii_test {
namespace {

// The program's own package list, nine languages (tests run in the build folder).
constexpr char kProgramStrings[] = "generated/strings.hii";

std::string Languages(efi::HiiString* strings, efi::HiiHandle handle) {
  uint64_t size = 0;
  EXPECT_EQ(strings->GetLanguages(strings, handle, nullptr, &size), EFI_BUFFER_TOO_SMALL);
  std::string out(size, '\0');
  EXPECT_EQ(strings->GetLanguages(strings, handle, out.data(), &size), EFI_SUCCESS);
  out.resize(size - 1);
  return out;
}

TEST_F(HiiTest, ProgramStringsAnswerInEveryLanguageWithExactLanguageMatching) {
  Bytes list = ReadFile(kProgramStrings);
  ASSERT_FALSE(list.empty()) << kProgramStrings;
  efi::HiiHandle h = Add(list);
  EXPECT_EQ(Languages(strings, h), "en-US;fr-FR;zh-cht;chs;ja-JP;de-DE;es-ES;ru-RU;ko-KR");
  std::u16string text;
  EXPECT_EQ(Get(h, "fr-FR", 1, &text), EFI_SUCCESS);
  EXPECT_EQ(text, u"Français");
  EXPECT_EQ(Get(h, "EN-us", 1, &text), EFI_SUCCESS);  // codes compare without case
  EXPECT_EQ(text, u"English");
  EXPECT_EQ(Get(h, "ZH-CHT", 1, &text), EFI_SUCCESS);
  EXPECT_EQ(text, u"繁體中文");
  // No prefix matching: "en" is not "en-US".
  EXPECT_EQ(Get(h, "en", 1, &text), EFI_INVALID_LANGUAGE);
  EXPECT_EQ(Get(h, "en-US", 0xFFF0, &text), EFI_NOT_FOUND);

  // A string new to the list is there in all nine languages under one id.
  efi::StringId id = 0;
  ASSERT_EQ(strings->NewString(strings, h, &id, "de-DE", nullptr, u"Neu", nullptr), EFI_SUCCESS);
  for (const char* language : {"en-US", "chs", "ko-KR", "de-DE"}) {
    EXPECT_EQ(Get(h, language, id, &text), EFI_SUCCESS) << language;
    EXPECT_EQ(text, u"Neu") << language;
  }
  // SetString changes one language only.
  ASSERT_EQ(strings->SetString(strings, h, id, "ru-RU", u"Новый", nullptr), EFI_SUCCESS);
  EXPECT_EQ(Get(h, "ru-RU", id, &text), EFI_SUCCESS);
  EXPECT_EQ(text, u"Новый");
  EXPECT_EQ(Get(h, "de-DE", id, &text), EFI_SUCCESS);
  EXPECT_EQ(text, u"Neu");
}

TEST_F(HiiTest, StringBlocksSkipsDuplicatesAndBufferSizing) {
  Bytes strings_with_font = {efi::string_block::kStringsUcs2Font, 3};
  Put16(strings_with_font, 2);
  PutText(strings_with_font, u"a");
  PutText(strings_with_font, u"b");
  // An extended font block: kept, and it takes no id.
  Bytes font_block = {efi::string_block::kExt2, efi::string_block::kFont, 13, 0, 3, 19, 0, 0, 0, 0, 0, 0, 0};
  efi::HiiHandle h = Add(List({
      Strings("en-US;en-GB", {Ucs2(u"one"), Skip1(3), font_block, Skip2(0x100), strings_with_font,
                              Duplicate(1), EndBlock()}),
      Strings("de-DE", {Ucs2(u"eins"), EndBlock()}),
  }));
  // Ids: 1 "one", 2..4 and 5..260 skipped, 261 "a", 262 "b", 263 a copy of 1.
  std::u16string text;
  EXPECT_EQ(Get(h, "en-US", 261, &text), EFI_SUCCESS);
  EXPECT_EQ(text, u"a");
  EXPECT_EQ(Get(h, "en-US", 262, &text), EFI_SUCCESS);
  EXPECT_EQ(text, u"b");
  EXPECT_EQ(Get(h, "en-US", 263, &text), EFI_SUCCESS);
  EXPECT_EQ(text, u"one");
  for (efi::StringId skipped : {2, 4, 5, 260})
    EXPECT_EQ(Get(h, "en-US", skipped, &text), EFI_NOT_FOUND) << skipped;
  EXPECT_EQ(Get(h, "en-US", 264, &text), EFI_NOT_FOUND);
  // There in another language only.
  EXPECT_EQ(Get(h, "de-DE", 261, &text), EFI_INVALID_LANGUAGE);
  EXPECT_EQ(Get(h, "fr-FR", 1, &text), EFI_INVALID_LANGUAGE);

  // Sizes are bytes with the terminator; a short buffer is left alone.
  efi::Char16 buffer[4] = {u'x', u'x', u'x', u'x'};
  uint64_t size = 0;
  EXPECT_EQ(strings->GetString(strings, "en-US", h, 1, nullptr, &size, nullptr), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 8u);
  size = 7;
  EXPECT_EQ(strings->GetString(strings, "en-US", h, 1, buffer, &size, nullptr), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(buffer[0], u'x');
  size = 8;
  EXPECT_EQ(strings->GetString(strings, "en-US", h, 1, buffer, &size, nullptr), EFI_SUCCESS);
  EXPECT_EQ(std::u16string(buffer), u"one");
  EXPECT_EQ(strings->GetString(strings, nullptr, h, 1, buffer, &size, nullptr), EFI_INVALID_PARAMETER);

  // Primary and secondary languages.
  EXPECT_EQ(Languages(strings, h), "en-US;en-GB;de-DE");
  char secondary[16];
  size = sizeof secondary;
  EXPECT_EQ(strings->GetSecondaryLanguages(strings, h, "en-us", secondary, &size), EFI_SUCCESS);
  EXPECT_STREQ(secondary, "en-GB");
  size = sizeof secondary;
  EXPECT_EQ(strings->GetSecondaryLanguages(strings, h, "en-GB", secondary, &size), EFI_INVALID_LANGUAGE);
  size = sizeof secondary;
  EXPECT_EQ(strings->GetSecondaryLanguages(strings, h, "de-DE", secondary, &size), EFI_SUCCESS);
  EXPECT_STREQ(secondary, "");

  // A new id comes after every id described, skipped ones included, and a new language gets a package.
  efi::StringId id = 0;
  ASSERT_EQ(strings->NewString(strings, h, &id, "ja-JP", u"日本語", u"新", nullptr), EFI_SUCCESS);
  EXPECT_EQ(id, 264);
  EXPECT_EQ(Languages(strings, h), "en-US;en-GB;de-DE;ja-JP");
  EXPECT_EQ(Get(h, "ja-JP", id, &text), EFI_SUCCESS);
  EXPECT_EQ(text, u"新");
  EXPECT_EQ(Get(h, "de-DE", id, &text), EFI_SUCCESS);
  EXPECT_EQ(text, u"新");
  // The new package names its language in string 1 and has none of the older ones.
  EXPECT_EQ(Get(h, "ja-JP", 1, &text), EFI_SUCCESS);
  EXPECT_EQ(text, u"日本語");
  EXPECT_EQ(Get(h, "ja-JP", 261, &text), EFI_INVALID_LANGUAGE);
  EXPECT_EQ(strings->SetString(strings, h, 3, "en-US", u"gap", nullptr), EFI_NOT_FOUND);
  EXPECT_EQ(strings->SetString(strings, h, 1, "fr-FR", u"un", nullptr), EFI_NOT_FOUND);

  // The exported list reads back the same: gaps, copies and the new package survive.
  uint64_t export_size = 0;
  EXPECT_EQ(db->ExportPackageLists(db, h, &export_size, nullptr), EFI_BUFFER_TOO_SMALL);
  Bytes exported(export_size);
  ASSERT_EQ(db->ExportPackageLists(db, h, &export_size,
                                   reinterpret_cast<efi::HiiPackageListHeader*>(exported.data())),
            EFI_SUCCESS);
  EXPECT_EQ(db->RemovePackageList(db, h), EFI_SUCCESS);
  efi::HiiHandle back = Add(exported);
  EXPECT_EQ(Get(back, "en-US", 263, &text), EFI_SUCCESS);
  EXPECT_EQ(text, u"one");
  EXPECT_EQ(Get(back, "en-US", 4, &text), EFI_NOT_FOUND);
  EXPECT_EQ(Get(back, "ja-JP", 264, &text), EFI_SUCCESS);
  EXPECT_EQ(text, u"新");
  EXPECT_EQ(Languages(strings, back), "en-US;en-GB;de-DE;ja-JP");
}

TEST_F(HiiTest, StringCallsFailOnDemandAndOnUnknownLists) {
  efi::HiiHandle h = Add(List({Strings("en-US", {Ucs2(u"a"), EndBlock()})}));
  efi::StringId id = 0;
  hii.FailNext(host::HiiCall::NewString, EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(strings->NewString(strings, h, &id, "en-US", nullptr, u"b", nullptr), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(strings->NewString(strings, h, &id, "en-US", nullptr, u"b", nullptr), EFI_SUCCESS);
  EXPECT_EQ(id, 2);
  EXPECT_EQ(db->RemovePackageList(db, h), EFI_SUCCESS);
  std::u16string text;
  EXPECT_EQ(Get(h, "en-US", 1, &text), EFI_NOT_FOUND);
  EXPECT_EQ(strings->NewString(strings, h, &id, "en-US", nullptr, u"b", nullptr), EFI_NOT_FOUND);
  uint64_t size = 0;
  EXPECT_EQ(strings->GetLanguages(strings, h, nullptr, &size), EFI_NOT_FOUND);
}

}  // namespace
}  // namespace hii_test
