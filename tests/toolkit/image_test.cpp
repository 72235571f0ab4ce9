// Decoding pictures from hostile bytes, and the cache's sharing, retrying and replacing.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <map>

#include "gui/toolkit/image/image_cache.h"
#include "gui/toolkit/image/image_decoder.h"
#include "gui/toolkit/text/icon_control.h"
#include "tests/toolkit/fixture.h"

namespace gui::test {
namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, uint16_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); }
void Put32(Bytes& b, uint32_t v) {
  b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
}

// A bottom-up 24-bit bitmap of width x height, every pixel `bgr`.
Bytes Bmp24(int32_t width, int32_t height, uint32_t rgb) {
  uint32_t row = (uint32_t(width) * 3 + 3) / 4 * 4;
  Bytes b;
  Put16(b, 0x4D42);
  Put32(b, 54 + row * uint32_t(height < 0 ? -height : height));
  Put32(b, 0);
  Put32(b, 54);
  Put32(b, 40);
  Put32(b, uint32_t(width));
  Put32(b, uint32_t(height));
  Put16(b, 1);
  Put16(b, 24);
  for (int i = 0; i < 6; i++) Put32(b, 0);
  for (int32_t y = 0; y < (height < 0 ? -height : height); y++)
    for (uint32_t x = 0; x < row; x++)
      b.push_back(x < uint32_t(width) * 3 ? uint8_t(rgb >> (8 * (x % 3))) : 0);
  return b;
}

uint32_t PixelOf(CImage* image, int x, int y) {
  cairo_surface_flush(image->bitmap());
  const uint8_t* row =
      cairo_image_surface_get_data(image->bitmap()) + y * cairo_image_surface_get_stride(image->bitmap());
  uint32_t v;
  std::memcpy(&v, row + x * 4, 4);
  return v;
}

TEST(ImageDecoding, ChoosesByTheFirstBytes) {
  EXPECT_EQ(SelectImageDecoder(Bytes{0xFF, 0xD8, 0xFF, 0xE0}), ImageFormat::Jpeg);
  EXPECT_EQ(SelectImageDecoder(Bytes{0x89, 0x50, 0x4E, 0x47}), ImageFormat::Png);
  EXPECT_EQ(SelectImageDecoder(Bytes{'B', 'M'}), ImageFormat::Bmp);
}

TEST(ImageDecoding, GoodPicturesDecode) {
  CRefPtr<CImage> bmp = DecodeBmp(Bmp24(3, 2, 0x112233));
  ASSERT_TRUE(bmp);
  EXPECT_EQ(bmp->width(), 3);
  EXPECT_EQ(PixelOf(bmp.get(), 2, 1), 0xFF112233u);
  CRefPtr<CImage> png = DecodeImage(Png(5, 4, 0x80FF0000));
  ASSERT_TRUE(png);
  EXPECT_EQ(png->height(), 4);
  EXPECT_EQ(PixelOf(png.get(), 1, 1) >> 24, 0x80u);
}

// Truncated, oversized and malformed pictures give nothing and read nothing outside their bytes.
TEST(ImageDecoding, HostileBytesAreRefused) {
  Bytes good_bmp = Bmp24(4, 4, 0xFFFFFF), good_png = Png(8, 8, 0xFF00FF00);
  std::vector<Bytes> cases = {
      {},
      {'B', 'M'},
      Bytes(good_bmp.begin(), good_bmp.begin() + 60),
      Bmp24(0, 4, 0),
      Bytes(good_png.begin(), good_png.begin() + good_png.size() / 2),
      {0xFF, 0xD8, 0xFF, 0xE0, 0x00},
  };
  Bytes huge = Bmp24(2, 2, 0);
  huge[18] = 0xFF, huge[19] = 0xFF, huge[20] = 0xFF, huge[21] = 0x7F;  // width 2^31 - 1
  cases.push_back(huge);
  Bytes far_offset = Bmp24(2, 2, 0);
  far_offset[10] = 0xF0, far_offset[13] = 0xFF;
  cases.push_back(far_offset);
  Bytes paletted = Bmp24(2, 2, 0);
  paletted[28] = 8;                          // 8 bits per pixel
  paletted[46] = 0xFF, paletted[47] = 0xFF;  // more palette entries than the file holds
  cases.push_back(paletted);
  for (size_t i = 0; i < cases.size(); i++) EXPECT_FALSE(DecodeImage(cases[i])) << "case " << i;
}

class FakeSource : public IImageSource {
 public:
  Bytes ReadFile(std::string_view name) override {
    reads++;
    auto it = files.find(std::string(name));
    return it == files.end() ? Bytes{} : it->second;
  }
  Bytes ReadVolumeFile(const efi::Guid& file) override { return volume; }
  Bytes ReadResource(const efi::Guid& package, uint16_t id) override { return resources[id]; }
  std::map<std::string, Bytes> files;
  std::map<uint16_t, Bytes> resources;
  Bytes volume;
  int reads = 0;
};

constexpr efi::Guid kPackageA = efi::MakeGuid("CC5840D2-D8EA-459E-BAF4-349AC710EBBE");
constexpr efi::Guid kPackageB = efi::MakeGuid("11111111-2222-3333-4444-555555555555");

TEST(ImageCache, SharesRetriesAndKeysById) {
  FakeSource source;
  source.files["file://a.png"] = Png(2, 2, 0xFF0000FF);
  CImageCache cache(&source);
  EXPECT_EQ(cache.fallback(), nullptr);
  CImage* a = cache.ByName("file://a.png");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(cache.ByName("file://a.png"), a);
  EXPECT_EQ(cache.ByName("file://A.png"), nullptr);
  source.files["file://A.png"] = Bmp24(1, 1, 0);
  EXPECT_NE(cache.ByName("file://A.png"), nullptr);

  source.resources[2560] = Png(32, 32, 0xFFFFFFFF);
  CImage* arrow = cache.ById(kPackageA, 2560);
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(cache.ById(kPackageB, 2560), arrow);
}

TEST(ImageCache, MissingPicturesFallBack) {
  FakeSource source;
  source.files[std::string(CImageCache::kFallbackName)] = Png(4, 4, 0xFFFF00FF);
  CImageCache cache(&source);
  ASSERT_NE(cache.fallback(), nullptr);
  EXPECT_EQ(cache.ByName("file://nothing.png"), cache.fallback());
  EXPECT_EQ(cache.ById(kPackageA, 7), cache.fallback());
}

// A picture replaced under its key stays whole for the widget that still shows it.
TEST(ImageCache, ReplacedPicturesStayAliveForTheirHolders) {
  CImageCache cache(nullptr);
  Bytes red(4 * 4 * 4, 0xFF), short_buffer(10, 0xFF);
  CRefPtr<CImage> first(cache.FromMemory(red, 4, 4, kPackageB));
  ASSERT_TRUE(first);
  CImage* second = cache.FromMemory(red, 4, 4, kPackageB);
  EXPECT_NE(second, first.get());
  EXPECT_EQ(cache.ById(kPackageB, 0), second);
  EXPECT_EQ(PixelOf(first.get(), 3, 3), 0xFFFFFFFFu);
  CImage* transparent = cache.FromMemory(short_buffer, 4, 4, kPackageA);
  ASSERT_NE(transparent, nullptr);
  EXPECT_EQ(PixelOf(transparent, 0, 0), 0u);
  EXPECT_EQ(cache.FromMemory(red, 100000, 4, kPackageA), nullptr);
}

using ImageWidgetTest = Session;

// The cursor follows the pointer, and a move sends only its old and new squares to the display.
TEST_F(ImageWidgetTest, CursorMoveBlitsOnlyItsOldAndNewSquares) {
  FakeSource source;
  source.resources[2560] = Png(32, 32, 0xFF00FF00);
  context->SetImageSource(&source);
  auto* cursor = new CIconControl(context->ScreenRoot());
  cursor->SetImage(context->images().ById(kPackageA, 2560));
  context->compositor().SetCursor(cursor->widget());
  pointer.Move(160, 120);
  Settle();
  EXPECT_EQ(display.Pixel(170, 130), 0xFF00FF00u);
  display.blits.clear();
  pointer.Move(170, 125);
  Passes(2);  // the move comes in after this pass's paint; the next pass sends it
  Rect old_square = Rect::At(160, 120, 32, 32), new_square = Rect::At(170, 125, 32, 32);
  for (const Rect& r : display.blits) EXPECT_TRUE(old_square.Union(new_square).Contains(r));
  EXPECT_LE(display.BlittedPixels(), 2u * 32 * 32);
  EXPECT_EQ(display.Pixel(161, 121), 0u);
  display.blits.clear();
  Passes(3);
  EXPECT_TRUE(display.blits.empty());
}

// Without a picture source the cursor has no picture: it draws nothing and the session goes on.
TEST_F(ImageWidgetTest, NoPictureSourceDrawsNothing) {
  auto* cursor = new CIconControl(context->ScreenRoot());
  cursor->SetImage(context->images().ById(kPackageA, 2560));
  context->compositor().SetCursor(cursor->widget());
  pointer.Move(10, 10);
  Settle();
  EXPECT_EQ(display.Pixel(12, 12), 0u);
}

}  // namespace
}  // namespace gui::test

#include "tests/toolkit/jpeg_samples.h"

namespace gui::test {
namespace {

void ExpectNear(uint32_t argb, uint32_t r, uint32_t g, uint32_t b) {
  constexpr uint32_t kTolerance = 24;
  auto near = [](uint32_t a, uint32_t e) { return (a > e ? a - e : e - a) <= kTolerance; };
  EXPECT_TRUE(near(argb >> 16 & 0xFF, r) && near(argb >> 8 & 0xFF, g) && near(argb & 0xFF, b))
      << std::hex << argb;
}

TEST(JpegDecoding, BaselinePicturesDecode) {
  for (std::span<const uint8_t> bytes :
       {std::span<const uint8_t>(kJpegFull), std::span<const uint8_t>(kJpegHalfChroma)}) {
    CRefPtr<CImage> image = DecodeImage(bytes);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 24);
    EXPECT_EQ(image->height(), 16);
    ExpectNear(PixelOf(image.get(), 3, 8), 200, 30, 30);
    ExpectNear(PixelOf(image.get(), 20, 8), 30, 30, 200);
  }
}

// A sample size shrinks each side by its factor; every pixel is opaque and the halves keep their colours.
TEST(JpegDecoding, ASampleSizeShrinksEachSide) {
  struct Case {
    uint32_t sample_size;
    int32_t width, height;
  };
  for (Case c : {Case{1, 24, 16}, Case{2, 12, 8}, Case{3, 8, 5}, Case{40, 1, 1}}) {
    CRefPtr<CImage> image = DecodeJpeg(kJpegHalfChroma, c.sample_size);
    ASSERT_TRUE(image) << c.sample_size;
    EXPECT_EQ(image->width(), c.width) << c.sample_size;
    EXPECT_EQ(image->height(), c.height) << c.sample_size;
    EXPECT_EQ(PixelOf(image.get(), 0, 0) >> 24, 0xFFu) << c.sample_size;
    if (c.width < 4) continue;
    ExpectNear(PixelOf(image.get(), 0, c.height / 2), 200, 30, 30);
    ExpectNear(PixelOf(image.get(), c.width - 1, c.height / 2), 30, 30, 200);
  }
}

// Cut short, bit-flipped or outside the baseline format: refused or decoded, but never read out of bounds.
TEST(JpegDecoding, DamagedPicturesAreSafe) {
  Bytes good(std::begin(kJpegFull), std::end(kJpegFull));
  for (size_t cut = 0; cut < good.size(); cut += 7) DecodeJpeg(std::span<const uint8_t>(good).first(cut));
  uint32_t seed = 12345;
  for (int round = 0; round < 400; round++) {
    Bytes damaged = good;
    for (int k = 0; k < 3; k++) {
      seed = seed * 1103515245 + 12345;
      damaged[(seed >> 8) % damaged.size()] ^= uint8_t(1u << (seed >> 28) % 8);
    }
    DecodeJpeg(damaged);
  }
}

// Pictures are JFIF files with one table set and no restart interval segment: each variant of a good file
// that breaks one of those rules is refused. `kAfterApp0` is where the segment after the JFIF header starts.
TEST(JpegDecoding, OnlyPlainJfifBaselineIsTaken) {
  constexpr size_t kAfterApp0 = 20;
  const Bytes good(std::begin(kJpegFull), std::end(kJpegFull));
  ASSERT_TRUE(DecodeJpeg(good));
  auto inserted = [&](std::initializer_list<uint8_t> segment) {
    Bytes b(good.begin(), good.begin() + kAfterApp0);
    b.insert(b.end(), segment);
    b.insert(b.end(), good.begin() + kAfterApp0, good.end());
    return b;
  };
  Bytes damaged_jfif = good;
  damaged_jfif[6] = 'X';
  Bytes exif_only = good;  // the header turned into an APP1 "Exif" segment of the same length
  exif_only[3] = 0xE1;
  for (size_t i = 0; i < 5; i++) exif_only[6 + i] = uint8_t("Exif"[i]);
  Bytes third_quant_table = inserted({0xFF, 0xDB, 0x00, 0x43, 0x02});
  third_quant_table.insert(third_quant_table.begin() + kAfterApp0 + 5, 64, uint8_t(1));
  struct Variant {
    const char* what;
    Bytes bytes;
  };
  const Variant refused[] = {
      {"no JFIF identifier", damaged_jfif},
      {"an Exif header in place of JFIF", exif_only},
      {"a restart interval segment", inserted({0xFF, 0xDD, 0x00, 0x04, 0x00, 0x10})},
      {"a restart interval segment of interval 0", inserted({0xFF, 0xDD, 0x00, 0x04, 0x00, 0x00})},
      {"a third quantisation table", third_quant_table},
  };
  for (const Variant& v : refused) EXPECT_FALSE(DecodeJpeg(v.bytes)) << v.what;
  // An extension segment after the JFIF header leaves it a JFIF file.
  EXPECT_TRUE(DecodeJpeg(inserted({0xFF, 0xE0, 0x00, 0x08, 'J', 'F', 'X', 'X', 0x00, 0x13})));
}

}  // namespace
}  // namespace gui::test
