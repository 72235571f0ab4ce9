/*
 * Checks how the font protocol measures, wraps, clips and draws text in fixed cells, on the
 * machine and HII services that the fixture provides. Every expected position is a sum of narrow
 * (8 pixel) and wide (16 pixel) cells, and ink is told from background by comparing pixel colours.
 * Images, row tables and font records that a call allocates belong to the test and go back through
 * FreePool, while an image that the test passes in stays its own.
 */
#include <gtest/gtest.h>

#include "platform/system.h"
#include "tests/platform/hii_fixture.h"

namespace hii_test {
namespace {

// The fields run blue, green, red, reserved, so red is the third value here and blue is the first
// in kBlue.
constexpr efi::BltPixel kRed{0, 0, 0xFF, 0};
constexpr efi::BltPixel kBlue{0xFF, 0, 0, 0};
// The column reported for a character that takes no cell, such as CR or LF.
constexpr uint64_t kNoColumn = ~uint64_t{0};

// Leaves out the reserved byte, so pixels that differ there still count as the same colour.
bool Same(efi::BltPixel a, efi::BltPixel b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// The bitmap goes first because its address is stored in the image block.
void FreeImage(efi::ImageOutput* image) {
  EXPECT_EQ(platform::Boot().FreePool(image->bitmap), EFI_SUCCESS);
  EXPECT_EQ(platform::Boot().FreePool(image), EFI_SUCCESS);
}

// The mask asks for the system font and size but not the system colours, so the two colours given
// here are used.
efi::FontDisplayInfo Colors(efi::BltPixel fg, efi::BltPixel bg) {
  efi::FontDisplayInfo info{};
  info.foreground_color = fg;
  info.background_color = bg;
  info.font_info_mask = efi::font_info_mask::kSysFont | efi::font_info_mask::kSysSize;
  return info;
}

TEST_F(HiiTest, GlyphsAreNarrowOrWideCells) {
  struct Case {
    char16_t c;
    uint16_t width;
  };
  // Width follows the character's form, not its letter or script: the full-width Ａ takes 16 pixels
  // and the half-width ｱ takes 8.
  for (Case c : {Case{u'A', 8}, Case{u'é', 8}, Case{u'Ж', 8}, Case{u'中', 16}, Case{u'あ', 16},
                 Case{u'한', 16}, Case{u'Ａ', 16}, Case{u'ｱ', 8}}) {
    efi::ImageOutput* image = nullptr;
    uint64_t baseline = 0;
    efi::FontDisplayInfo info = Colors(kRed, kBlue);
    ASSERT_EQ(font->GetGlyph(font, c.c, &info, &image, &baseline), EFI_SUCCESS);
    EXPECT_EQ(image->width, c.width) << int(c.c);
    EXPECT_EQ(image->height, efi::kGlyphHeight);
    EXPECT_GT(baseline, 0u);
    EXPECT_LT(baseline, efi::kGlyphHeight);
    int ink = 0;
    // Adds one for each foreground pixel. A glyph needs some ink, and its top left pixel must
    // still be background.
    for (int i = 0; i < image->width * image->height; i++) ink += Same(image->bitmap[i], kRed);
    EXPECT_GT(ink, 0);
    EXPECT_TRUE(Same(image->bitmap[0], kBlue));
    FreeImage(image);
  }
  // With no display info the background is black, and a space has no ink, so the whole cell equals
  // a zeroed pixel.
  efi::ImageOutput* blank = nullptr;
  ASSERT_EQ(font->GetGlyph(font, u' ', nullptr, &blank, nullptr), EFI_SUCCESS);
  for (int i = 0; i < blank->width * blank->height; i++) EXPECT_TRUE(Same(blank->bitmap[i], efi::BltPixel{}));
  // The output must start empty.
  EXPECT_EQ(font->GetGlyph(font, u'A', nullptr, &blank, nullptr), EFI_INVALID_PARAMETER);
  // The refused call left the pointer alone, so this still frees the space's image.
  FreeImage(blank);
}

TEST_F(HiiTest, StringToImageMeasuresRowsAndColumns) {
  // Compared at the end, so an image, bitmap or row table that was not freed shows up.
  size_t pool = machine.PoolInUse();
  efi::ImageOutput* image = nullptr;
  efi::RowInfo* rows = nullptr;
  uint64_t row_count = 0;
  const std::u16string text = u"ab中\r\nc";
  // One entry for each character, line breaks included: a, b, 中, CR, LF, c.
  uint64_t columns[6];
  ASSERT_EQ(font->StringToImage(font, 0, text.c_str(), nullptr, &image, 0, 0, &rows, &row_count, columns),
            EFI_SUCCESS);
  // The widest row sets the width: 8 + 8 + 16 = 32, against 8 for "c".
  EXPECT_EQ(image->width, 32);
  EXPECT_EQ(image->height, 2 * efi::kGlyphHeight);
  ASSERT_EQ(row_count, 2u);
  EXPECT_EQ(rows[0].start_index, 0u);
  EXPECT_EQ(rows[0].end_index, 4u);  // CR LF end the first row
  EXPECT_EQ(rows[0].line_width, 32u);
  EXPECT_EQ(rows[0].line_height, efi::kGlyphHeight);
  EXPECT_EQ(rows[1].start_index, 5u);
  EXPECT_EQ(rows[1].line_width, 8u);
  EXPECT_EQ(std::vector<uint64_t>(columns, columns + 6),
            (std::vector<uint64_t>{0, 8, 16, kNoColumn, kNoColumn, 0}));
  EXPECT_EQ(platform::Boot().FreePool(rows), EFI_SUCCESS);
  FreeImage(image);

  // Line breaks ignored: one row.
  image = nullptr;
  ASSERT_EQ(font->StringToImage(font, efi::hii_out_flag::kIgnoreLineBreak, text.c_str(), nullptr, &image, 0,
                                0, nullptr, &row_count, nullptr),
            EFI_SUCCESS);
  EXPECT_EQ(row_count, 1u);
  // CR and LF add no width, so "c" follows at 32 and the row ends at 40.
  EXPECT_EQ(image->width, 40);
  FreeImage(image);
  EXPECT_EQ(machine.PoolInUse(), pool);
}

TEST_F(HiiTest, StringToImageWrapsAndClipsInsideTheGivenImage) {
  // A 40 x 30 image: five narrow cells, and one row and a half.
  std::vector<efi::BltPixel> pixels(40 * 30, kBlue);
  efi::ImageOutput target{40, 30, {pixels.data()}};
  // A non-null image makes the call draw into it instead of allocating one, and the pointer must
  // come back unchanged.
  efi::ImageOutput* image = &target;
  efi::RowInfo* rows = nullptr;
  uint64_t row_count = 0;
  efi::FontDisplayInfo info = Colors(kRed, efi::BltPixel{});
  ASSERT_EQ(font->StringToImage(font, efi::hii_out_flag::kWrap | efi::hii_out_flag::kTransparent,
                                u"ab cd efghijk", &info, &image, 0, 0, &rows, &row_count, nullptr),
            EFI_SUCCESS);
  EXPECT_EQ(image, &target);
  // "ab " | "cd " | "efghi" | "jk": rows past the bottom are not drawn; a part of a row is.
  ASSERT_EQ(row_count, 2u);
  // The space stays with the row it ends: "ab " covers indexes 0 to 2 and "cd " covers 3 to 5.
  EXPECT_EQ(rows[0].end_index, 2u);
  EXPECT_EQ(rows[1].start_index, 3u);
  EXPECT_EQ(rows[1].end_index, 5u);
  EXPECT_EQ(platform::Boot().FreePool(rows), EFI_SUCCESS);
  int ink_low = 0;
  for (int x = 0; x < 40; x++) ink_low += Same(pixels[(19 + 2) * 40 + x], kRed);
  EXPECT_GT(ink_low, 0);
  EXPECT_TRUE(Same(pixels[0], kBlue));  // transparent: the background stays

  // Clean clipping drops the half row and the cell that would cross the right edge.
  std::fill(pixels.begin(), pixels.end(), kBlue);
  // From x = 4 the four narrow cells cover 4 to 35. The wide one would need 36 to 51, past the
  // edge at 40, so columns 36 to 39 keep their blue.
  ASSERT_EQ(font->StringToImage(font, efi::hii_out_flag::kClipCleanX | efi::hii_out_flag::kClipCleanY,
                                u"abcd中", &info, &image, 4, 0, nullptr, &row_count, nullptr),
            EFI_SUCCESS);
  EXPECT_EQ(row_count, 1u);
  for (int y = 0; y < 30; y++)
    for (int x = 36; x < 40; x++) EXPECT_TRUE(Same(pixels[y * 40 + x], kBlue)) << x << "," << y;
  ASSERT_EQ(font->StringToImage(font, efi::hii_out_flag::kClipCleanY, u"a", &info, &image, 0, 12, nullptr,
                                &row_count, nullptr),
            EFI_SUCCESS);
  EXPECT_EQ(row_count, 0u);
}

TEST_F(HiiTest, StringToImageDrawsStraightToTheScreenAndFontInfoNamesTheCells) {
  auto* gop = static_cast<efi::GraphicsOutput*>(
      machine.Protocol(machine.graphics_handle(), efi::kGraphicsOutputProtocolGuid));
  ASSERT_NE(gop, nullptr);
  efi::ImageOutput screen{uint16_t(machine.screen_width()), uint16_t(machine.screen_height()), {}};
  // With kDirectToScreen the image names a graphics output in place of a bitmap, and the call
  // draws there.
  screen.screen = gop;
  efi::ImageOutput* image = &screen;
  efi::FontDisplayInfo info = Colors(kRed, kBlue);
  ASSERT_EQ(font->StringToImage(font, efi::hii_out_flag::kDirectToScreen, u"AB", &info, &image, 16, 38,
                                nullptr, nullptr, nullptr),
            EFI_SUCCESS);
  EXPECT_TRUE(Same(machine.Pixel(16 + 1, 38 + 2), kRed));  // the first box's corner
  EXPECT_TRUE(Same(machine.Pixel(16 + 8 + 1, 38 + 2), kRed));
  EXPECT_TRUE(Same(machine.Pixel(16, 38), kBlue));
  // One pixel left of the text: the background fill must not spill out of the cells.
  EXPECT_FALSE(Same(machine.Pixel(15, 38), kBlue));

  efi::FontDisplayInfo* out = nullptr;
  // Null starts the walk over the fonts. The call keeps its place here, so the second call looks
  // past the first font.
  efi::Handle handle = nullptr;
  ASSERT_EQ(font->GetFontInfo(font, &handle, nullptr, &out, nullptr), EFI_SUCCESS);
  EXPECT_EQ(out->font_info.font_size, efi::kGlyphHeight);
  EXPECT_EQ(font->GetFontInfo(font, &handle, nullptr, nullptr, nullptr), EFI_NOT_FOUND);  // only one font
  EXPECT_EQ(platform::Boot().FreePool(out), EFI_SUCCESS);
}

}  // namespace
}  // namespace hii_test
