// Every text the program and the board's forms carry, in each of their languages, has a glyph in the embedded
// face: the face is cut down to the characters of the string files, so a character that only one language
// uses, or one added without a face that has it, would show as a box.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "gui/toolkit/text/font_library.h"
#include "gui/toolkit/text/text_layout.h"
#include "platform/byte_reader.h"
#include "platform/uefi/hii.h"
#include "resources/embedded.h"
#include "tests/host/hii/string_package.h"
#include "tests/host/machine.h"

namespace {

// The pixel size of the front end's body text; the glyph index does not depend on it.
constexpr int32_t kPixelSize = 16;
// Characters that the front end lays out but never draws as glyphs.
constexpr uint32_t kLineFeed = 0x0A, kCarriageReturn = 0x0D, kTab = 0x09;
// A private-use character that no face of the program carries.
constexpr uint32_t kPrivateUse = 0xE000;
// The package lists the build makes: the program's own strings and the board's form set.
constexpr const char* kPackageLists[] = {"generated/strings.hii", "generated/refboard/board_forms.hii"};

// The string packages of a package list, decoded.
std::vector<host::hii::StringPackage> StringPackages(const std::vector<uint8_t>& bytes) {
  std::vector<host::hii::StringPackage> packages;
  platform::ByteReader list(bytes);
  if (!list.Skip(sizeof(efi::HiiPackageListHeader))) return packages;
  while (list.remaining() >= sizeof(efi::HiiPackageHeader)) {
    size_t at = list.position();
    uint32_t word = list.PeekAt<uint32_t>(at);
    uint32_t length = word & 0xFFFFFF;
    uint8_t type = uint8_t(word >> 24);
    if (length < sizeof(efi::HiiPackageHeader) || type == efi::package_type::kEnd) break;
    platform::ByteReader package = list.Sub(length);
    if (!list.ok()) break;
    if (type != efi::package_type::kStrings) continue;
    host::hii::StringPackage decoded;
    EXPECT_EQ(host::hii::StringPackage::Decode(package.bytes(), &decoded), EFI_SUCCESS);
    packages.push_back(std::move(decoded));
  }
  return packages;
}

TEST(FontCoverage, EveryCharacterOfEveryLanguageHasAGlyph) {
  resources::EmbeddedBlob font = resources::EmbeddedFont();
  gui::CRefPtr<gui::CFontFace> face = gui::CFontFace::FromMemory({font.data, font.size});
  ASSERT_TRUE(face);
  // A character the face lacks is told apart (FreeType gives glyph 0 for it).
  ASSERT_EQ(face->Metrics(kPrivateUse, kPixelSize).index, 0u);
  for (const char* name : kPackageLists) {
    std::vector<host::hii::StringPackage> packages = StringPackages(host::ReadBuildFile(name));
    // Nine languages, each a package of its own.
    ASSERT_EQ(packages.size(), 9u) << name;
    for (const host::hii::StringPackage& package : packages) {
      std::map<uint32_t, efi::StringId> missing;  // character -> the first string that has it
      for (efi::StringId id = 1; id <= package.last_id(); id++) {
        const std::u16string* text = package.Find(id);
        if (!text) continue;
        for (size_t i = 0, units = 1; i < text->size(); i += units) {
          uint32_t c = gui::CodePointAt(*text, i, &units);
          if (c == kLineFeed || c == kCarriageReturn || c == kTab) continue;
          if (face->Metrics(c, kPixelSize).index == 0) missing.emplace(c, id);
        }
      }
      std::string list;
      for (auto [c, id] : missing) {
        char entry[32];
        std::snprintf(entry, sizeof entry, " U+%04X (string %u)", c, unsigned(id));
        list += entry;
      }
      EXPECT_TRUE(missing.empty()) << name << " " << package.languages() << " lacks:" << list;
    }
  }
}

}  // namespace
