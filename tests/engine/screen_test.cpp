#include "engine/text/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/context.h"
#include "engine/core/pool.h"
#include "tests/engine/fake_uefi.h"

namespace {

class Screen : public testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    ASSERT_EQ(engine::AllocTextScreenBuffers(engine::kDefaultTextAttribute), EFI_SUCCESS);
  }
  void TearDown() override {
    engine::ResetContext();
    EXPECT_TRUE(fake::Get().live.empty());
    fake::TearDown();
  }
  void Flush(uint16_t top, uint16_t bottom) {
    fake::Get().console.clear();
    engine::MarkRowsDirty(top, bottom);
    engine::FlushTextScreen();
  }
  std::vector<std::string> Strings() {
    std::vector<std::string> s;
    for (auto& e : fake::Get().console)
      if (e[0] == 'S') s.push_back(e.substr(1));
    return s;
  }
  engine::TextScreenState& S() { return engine::TextScreen(); }
  size_t Cell(uint16_t column, uint16_t row) { return size_t(row) * S().columns + column; }
};

TEST_F(Screen, FlushSendsOnlyWhatChanged) {
  std::u16string row(60, u'x');
  engine::WriteStringAt(0, 3, row.c_str(), 0x1F);
  Flush(3, 3);
  EXPECT_EQ(Strings(), (std::vector<std::string>{std::string(60, 'x'), std::string(40, ' ')}));
  Flush(3, 3);  // nothing drawn since
  EXPECT_TRUE(Strings().empty());
  // Only the 30th character changes: the unchanged head and tail of the run stay unwritten.
  engine::WriteStringAt(29, 3, u"y", 0);
  Flush(3, 3);
  EXPECT_EQ(Strings(), (std::vector<std::string>{"y"}));
  auto& calls = fake::Get().console;
  EXPECT_NE(std::find(calls.begin(), calls.end(), "C29,3"), calls.end());
}

TEST_F(Screen, ClearedScreenShowsTheSameTextAgain) {
  engine::WriteStringAt(0, 0, u"Hello", 0x07);
  Flush(0, 0);
  engine::ClearTextScreen();
  engine::WriteStringAt(0, 0, u"Hello", 0x07);
  Flush(0, 0);
  ASSERT_FALSE(Strings().empty());
  EXPECT_EQ(Strings()[0].substr(0, 5), "Hello");
}

TEST_F(Screen, ColourEscapesSetTheAttribute) {
  struct {
    const char16_t* text;
    uint8_t attribute;
  } cases[] = {{u"\x1b[1;37;44mAB", 0x1F}, {u"\x1b[44mAB", 0x10}, {u"AB", 0x07}};
  for (auto& c : cases) {
    engine::WriteStringAt(0, 1, c.text, engine::kDefaultTextAttribute);
    EXPECT_EQ(S().active->cells[Cell(0, 1)], u'A');
    EXPECT_EQ(S().active->cells[Cell(1, 1)], u'B');
    EXPECT_EQ(S().active->attributes[Cell(1, 1)], c.attribute);
  }
}

TEST_F(Screen, DrawingStaysInsideTheBuffer) {
  // The last row, far past its end: nothing is written beyond the last cell.
  std::u16string longer(300, u'z');
  engine::WriteStringAt(90, uint16_t(S().rows - 1), longer.c_str(), 0x07);
  EXPECT_EQ(S().active->cells[engine::kTextScreenCells - 1], u'z');
  // A wide glyph cut by a rectangle's left edge is blanked.
  engine::WriteStringAt(10, 2, u"\u4e2d", 0x07);
  engine::FillScreenRect(11, 2, 4, 1, 0x30);
  EXPECT_EQ(S().active->cells[Cell(10, 2)], u' ');
  // A saved copy comes back; the active buffer itself is not a saved copy.
  engine::TextScreenBuffer* saved = engine::SaveScreenBuffer();
  engine::WriteStringAt(0, 5, u"changed", 0x07);
  engine::RestoreScreenBuffer(S().active);
  EXPECT_EQ(S().active->cells[Cell(0, 5)], u'c');
  engine::RestoreScreenBuffer(saved);
  EXPECT_EQ(S().active->cells[Cell(0, 5)], u' ');
}

TEST_F(Screen, BlankingReachesTheLastColumnAndRow) {
  const uint16_t right = uint16_t(S().columns - 1), bottom = uint16_t(S().rows - 1);
  struct {
    uint16_t column, row, width, height;
  } cases[] = {
      {0, 0, S().columns, S().rows},                        // the whole screen
      {uint16_t(right - 3), uint16_t(bottom - 2), 50, 50},  // past both edges: clipped to the screen
      {right, bottom, 1, 1},                                // the bottom-right cell alone
  };
  for (auto& c : cases) {
    std::u16string line(S().columns, u'x');
    for (uint16_t r = 0; r < S().rows; r++) engine::WriteStringAt(0, r, line.c_str(), 0x07);
    engine::FillScreenRect(c.column, c.row, c.width, c.height, 0x30);
    // Both ends of the bottom row and the last column of the top row are blanked in the attribute.
    for (size_t cell : {Cell(right, bottom), Cell(c.column, bottom), Cell(right, c.row)}) {
      EXPECT_EQ(S().active->cells[cell], u' ') << c.column;
      EXPECT_EQ(S().active->attributes[cell], 0x30) << c.column;
    }
    // Nothing above or left of the rectangle changed.
    if (c.row) {
      EXPECT_EQ(S().active->cells[Cell(right, uint16_t(c.row - 1))], u'x');
    }
    if (c.column) {
      EXPECT_EQ(S().active->cells[Cell(uint16_t(c.column - 1), bottom)], u'x');
    }
  }
  // A rectangle that starts outside the screen draws nothing.
  engine::WriteStringAt(0, bottom, u"k", 0x07);
  engine::FillScreenRect(S().columns, 0, 5, 5, 0x30);
  engine::FillScreenRect(0, S().rows, 5, 5, 0x30);
  EXPECT_EQ(S().active->cells[Cell(0, bottom)], u'k');
}

TEST_F(Screen, WrappingEndsAndCarriesColours) {
  uint16_t lines = 0;
  // No character fits a line of one cell: each still gets a line, and the wrap ends.
  efi::Char16* wrapped = engine::WrapTextToWidth(u"\u4e2d\u4e2d", 1, &lines);
  ASSERT_NE(wrapped, nullptr);
  EXPECT_EQ(lines, 2);
  engine::FreePool(wrapped);
  // Far more lines than the screen has, each carrying the colour on.
  std::u16string text = u"\x1b[1;31;40m";
  for (int i = 0; i < 200; i++) text += u"word ";
  wrapped = engine::WrapTextToWidth(text.c_str(), 10, &lines);
  ASSERT_NE(wrapped, nullptr);
  EXPECT_EQ(lines, 100);
  std::u16string out(wrapped);
  EXPECT_EQ(out.substr(0, 20), u"\x1b[1;31;40mword word\n");
  EXPECT_EQ(out.substr(20, 20), u"\x1b[1;31;40mword word\n");
  engine::FreePool(wrapped);
  efi::Char16 escape[engine::kColorEscapeBuffer / 2];
  engine::CaptureColorEscape(u"a\x1b[1;2;3mb", escape);
  EXPECT_EQ(std::u16string(escape), u"\x1b[1;2;3m");
}

TEST_F(Screen, TextModeIsTheOneOfTheScreenSizeElse80By24) {
  fake::Get().console.clear();
  engine::SelectTextMode();
  EXPECT_EQ(fake::Get().console, (std::vector<std::string>{"M2"}));
  EXPECT_EQ(S().columns, engine::kDefaultTextColumns);
  S().columns = 120;  // a size the console does not have
  fake::Get().console.clear();
  engine::SelectTextMode();
  EXPECT_EQ(fake::Get().console, (std::vector<std::string>{"M0"}));
  EXPECT_EQ(S().columns, engine::kFallbackTextColumns);
  EXPECT_EQ(S().rows, engine::kFallbackTextRows);
}

TEST_F(Screen, PostMessagesContinueOnTheirRow) {
  EXPECT_EQ(engine::PrintPostMessage(u"One ", false), EFI_SUCCESS);
  EXPECT_EQ(engine::PrintPostMessage(u"two", false), EFI_SUCCESS);
  EXPECT_EQ(S().active->cells[Cell(4, 0)], u't');
  EXPECT_EQ(engine::PrintPostMessage(u"line", true), EFI_SUCCESS);
  EXPECT_EQ(S().message.cursor_row, 1);
}

// Numbers are read in their radix up to the first other character; digits past 64 bits (for the signed
// radix: past a signed 64-bit number) give nothing rather than a value wrapped around.
TEST(ParseNumber, ReadsEachRadixAndRefusesNumbersPast64Bits) {
  struct Case {
    const char16_t* text;
    unsigned radix;
    std::optional<uint64_t> value;
  } cases[] = {
      {u"1234x", 10, 1234},
      {u"beEF", 16, 0xBEEF},
      {u"-150", 32, uint64_t(-150)},
      {u"-150", 10, 0},
      {u"12", 8, 0},
      {u"18446744073709551615", 10, UINT64_MAX},
      {u"18446744073709551616", 10, std::nullopt},
      {u"18446744073709551666", 10, std::nullopt},
      {u"ffffffffffffffff", 16, UINT64_MAX},
      {u"10000000000000000", 16, std::nullopt},
      {u"9223372036854775807", 32, uint64_t(INT64_MAX)},
      {u"9223372036854775808", 32, std::nullopt},
      {u"-9223372036854775808", 32, uint64_t(INT64_MIN)},
      {u"-9223372036854775809", 32, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(engine::ParseNumber(reinterpret_cast<const efi::Char16*>(c.text), c.radix), c.value)
        << std::u16string(c.text).size() << " digits, radix " << c.radix;
}
}  // namespace
