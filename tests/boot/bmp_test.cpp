// The BMP decoder over small images whose every byte is known, and over damaged ones.
#include "boot/image/bmp.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/pool.h"
#include "platform/uefi/graphics_output.h"
#include "tests/host/machine.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, size_t at, uint16_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
void Put32(Bytes& b, size_t at, uint32_t v) {
  Put16(b, at, uint16_t(v));
  Put16(b, at + 2, uint16_t(v >> 16));
}

// A BMP file: the 54-byte header, the colour table, then the rows as given (already padded).
Bytes BmpFile(uint32_t width, uint32_t height, uint16_t bits, const Bytes& colours, const Bytes& rows,
              uint32_t compression = 0) {
  Bytes b(54, 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 10, uint32_t(54 + colours.size()));
  Put32(b, 14, 40);
  Put32(b, 18, width);
  Put32(b, 22, height);
  Put16(b, 26, 1);
  Put16(b, 28, bits);
  Put32(b, 30, compression);
  b.insert(b.end(), colours.begin(), colours.end());
  b.insert(b.end(), rows.begin(), rows.end());
  Put32(b, 2, uint32_t(b.size()));
  return b;
}

struct Decoded {
  efi::Status status;
  std::vector<efi::BltPixel> pixels;
  uint64_t width = 0, height = 0;
};
Decoded Decode(const Bytes& file) {
  Decoded d;
  void* pixels = nullptr;
  size_t size = 0;
  d.status = boot::DecodeBmp(file.data(), file.size(), &pixels, &size, &d.height, &d.width);
  if (!efi::IsError(d.status)) {
    auto* p = static_cast<efi::BltPixel*>(pixels);
    d.pixels.assign(p, p + size / sizeof(efi::BltPixel));
    engine::FreePool(pixels);
  }
  return d;
}

class Bmp : public ::testing::Test {
 protected:
  host::Machine m;
};

TEST_F(Bmp, TwentyFourBitRowsAreStoredBottomUp) {
  // 3 x 2: rows of 9 bytes padded to 12; the file's first row is the picture's bottom row.
  Bytes rows{1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 0, 0};
  Decoded d = Decode(BmpFile(3, 2, 24, {}, rows));
  ASSERT_EQ(d.status, EFI_SUCCESS);
  EXPECT_EQ(d.width, 3u);
  EXPECT_EQ(d.height, 2u);
  ASSERT_EQ(d.pixels.size(), 6u);
  EXPECT_EQ(d.pixels[0].blue, 10);
  EXPECT_EQ(d.pixels[0].red, 12);
  EXPECT_EQ(d.pixels[5].blue, 7);
  EXPECT_EQ(d.pixels[5].red, 9);
}

TEST_F(Bmp, PalettedDepthsTakeTheirColourEntries) {
  Bytes palette{0, 0, 0, 0, 255, 255, 255, 0};
  // 10 pixels of 1 bit: 2 bytes a row, padded to 4.
  Decoded one = Decode(BmpFile(10, 1, 1, palette, {0xA0, 0x40, 0, 0}));
  ASSERT_EQ(one.status, EFI_SUCCESS);
  ASSERT_EQ(one.pixels.size(), 10u);
  EXPECT_EQ(one.pixels[0].blue, 255);
  EXPECT_EQ(one.pixels[1].blue, 0);
  EXPECT_EQ(one.pixels[2].blue, 255);
  EXPECT_EQ(one.pixels[9].blue, 255);
  // 3 pixels of 4 bits: the last low nibble lies outside the row.
  Decoded four = Decode(BmpFile(3, 1, 4, palette, {0x10, 0x1F, 0, 0}));
  ASSERT_EQ(four.status, EFI_SUCCESS);
  EXPECT_EQ(four.pixels[0].green, 255);
  EXPECT_EQ(four.pixels[1].green, 0);
  EXPECT_EQ(four.pixels[2].green, 255);
}

TEST_F(Bmp, RefusesWhatItDoesNotDecodeOrWhatLiesOutsideTheData) {
  Bytes palette{0, 0, 0, 0, 255, 255, 255, 0};
  Bytes good = BmpFile(3, 2, 24, {}, Bytes(24, 7));
  Bytes truncated(good.begin(), good.end() - 1);
  Bytes top_down = good;
  Put32(top_down, 22, uint32_t(-2));
  Bytes offset_past_end = good;
  Put32(offset_past_end, 10, 0x10000);
  struct Case {
    const char* what;
    Bytes file;
  } cases[] = {
      {"run-length compressed", BmpFile(3, 2, 8, palette, Bytes(8, 0), 1)},
      {"16 bits per pixel", BmpFile(2, 1, 16, {}, Bytes(4, 0))},
      {"zero width", BmpFile(0, 2, 24, {}, {})},
      {"last row cut short", truncated},
      {"top-down (negative height)", top_down},
      {"pixel data past the end", offset_past_end},
      {"colour index past the data", BmpFile(1, 1, 8, {}, {200, 0, 0, 0})},
      {"header cut short", Bytes(good.begin(), good.begin() + 30)},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.file).status, EFI_UNSUPPORTED) << c.what;
}

TEST_F(Bmp, ACallersBufferThatIsTooSmallGetsTheSizeNeeded) {
  Bytes file = BmpFile(3, 2, 24, {}, Bytes(24, 7));
  efi::BltPixel small[4];
  void* pixels = small;
  size_t size = sizeof(small);
  uint64_t width = 0, height = 0;
  EXPECT_EQ(boot::DecodeBmp(file.data(), file.size(), &pixels, &size, &height, &width), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 6 * sizeof(efi::BltPixel));
  EXPECT_EQ(pixels, static_cast<void*>(small));
}

}  // namespace
