/*
 * Checks that the drawn scene is repeatable and that the embedded font covers the setup's texts.
 * The font test decodes the string files and two form files into code points and asks FreeType for
 * a glyph for each one from U+0020 up.
 */
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "refboard/drawcheck/scene.h"
#include "resources/embedded.h"

namespace {

using namespace board::drawcheck;

// The scene keeps its font and picture between frames: a second frame must equal the first.
TEST(DrawCheck, TheSceneIsTheSameEveryTime) {
  // The two frames start from different contents, so a pixel left unpainted would make their
  // checksums differ; the zeroed buffer proves that something was drawn.
  std::vector<uint32_t> first(size_t(kWidth) * kHeight), second(first.size(), 0xDEADBEEF),
      empty(first.size());
  ASSERT_TRUE(DrawScene(first.data()));
  ASSERT_TRUE(DrawScene(second.data()));
  EXPECT_EQ(Checksum(first.data()), Checksum(second.data()));
  EXPECT_NE(Checksum(first.data()), Checksum(empty.data()));
}

// Decodes UTF-8 into code points (the string files are UTF-8).
std::vector<char32_t> CodePoints(const std::string& s) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    // The lead byte gives the length, and the mask below keeps its payload bits: for C3 A9 n is 2,
    // 0xC3 & 0x1F is 3, and 3 << 6 | 0x29 is 0xE9.
    int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t v = n == 1 ? c : c & (0x3F >> (n - 1));
    for (int k = 1; k < n && i + k < s.size(); k++) v = v << 6 | (s[i + k] & 0x3F);
    out.push_back(v);
    i += n;
  }
  return out;
}

TEST(EmbeddedFont, HasAGlyphForEveryCharacterOfTheStringFilesAndBoardForms) {
  resources::EmbeddedBlob font = resources::EmbeddedFont();
  FT_Library library;
  FT_Face face;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  ASSERT_EQ(FT_New_Memory_Face(library, font.data, FT_Long(font.size), 0, &face), 0);
  std::vector<std::filesystem::path> sources;
  for (const auto& entry : std::filesystem::directory_iterator(SETUP_SOURCE_DIR "/resources/strings"))
    sources.push_back(entry.path());
  // The fixed count keeps an emptied directory from passing unnoticed; adding a string file means
  // raising it.
  EXPECT_EQ(sources.size(), 9u);
  sources.push_back(SETUP_SOURCE_DIR "/refboard/setup/forms.yaml");
  sources.push_back(SETUP_SOURCE_DIR "/refboard/setup/translations.yaml");
  for (const auto& path : sources) {
    std::ifstream in(path);
    ASSERT_TRUE(in) << path;
    std::stringstream text;
    text << in.rdbuf();
    for (char32_t c : CodePoints(text.str())) {
      if (c >= 0x20) {
        // FreeType returns index 0 for a character without a glyph.
        EXPECT_NE(FT_Get_Char_Index(face, c), 0u) << path << " U+" << std::hex << unsigned(c);
      }
    }
  }
  for (char32_t c : {U'A', U'é', U'Ł', U'Ж', U'—', U'中', U'語', U'한'})
    EXPECT_NE(FT_Get_Char_Index(face, c), 0u);
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

}  // namespace
