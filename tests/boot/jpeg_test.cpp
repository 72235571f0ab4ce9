// The JPEG decoder: its shared helpers on known values, agreement with independent decoders on pictures
// that libjpeg-turbo wrote, what it refuses, and damaged data.
#include "boot/image/jpeg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/pool.h"
#include "tests/boot/jpeg_reference.h"
#include "tests/host/machine.h"

namespace {

using jpeg_reference::Bytes;
using jpeg_reference::Encoding;
using jpeg_reference::Sampling;

struct Decoded {
  efi::Status status = EFI_UNSUPPORTED;
  uint32_t width = 0, height = 0;
  Bytes rgb;
};

Decoded DecodeOurs(const Bytes& jpeg) {
  Decoded d;
  void* pixels = nullptr;
  size_t size = 0;
  uint32_t row = 0;
  d.status = boot::DecodeJpeg(jpeg.data(), jpeg.size(), &pixels, &size, &d.height, &d.width, &row);
  if (efi::IsError(d.status)) return d;
  EXPECT_EQ(row, d.width);
  EXPECT_EQ(size, size_t(d.width) * d.height * 4);
  auto* p = static_cast<const uint8_t*>(pixels);
  for (size_t i = 0; i < size_t(d.width) * d.height; i++) {
    d.rgb.push_back(p[i * 4 + 2]);
    d.rgb.push_back(p[i * 4 + 1]);
    d.rgb.push_back(p[i * 4]);
    EXPECT_EQ(p[i * 4 + 3], 0) << "the reserved byte stays 0";
  }
  engine::FreePool(pixels);
  return d;
}

struct Difference {
  int largest = 0;
  double mean = 0;
};
Difference Compare(const Bytes& a, const Bytes& b) {
  Difference d;
  if (a.size() != b.size() || a.empty()) return {999, 999};
  long total = 0;
  for (size_t i = 0; i < a.size(); i++) {
    int diff = std::abs(int(a[i]) - int(b[i]));
    total += diff;
    if (diff > d.largest) d.largest = diff;
  }
  d.mean = double(total) / double(a.size());
  return d;
}

// Where the entropy-coded data begins: after the scan header.
size_t ScanStart(const Bytes& jpeg) {
  for (size_t i = 2; i + 3 < jpeg.size(); i++)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) return i + 2 + (size_t(jpeg[i + 2]) << 8 | jpeg[i + 3]);
  return 0;
}

class Jpeg : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!jpeg_reference::HaveLibjpeg()) GTEST_SKIP() << "libjpeg-turbo is not installed";
  }
  host::Machine m;
};

TEST(JpegHelpers, ColourConversionAndTransformOnKnownValues) {
  EXPECT_EQ(boot::JpegYCbCrToRgb(128, 0, 0), 0x00808080u);
  EXPECT_EQ(boot::JpegYCbCrToRgb(255, 0, 127) >> 16, 255u);
  EXPECT_EQ(boot::JpegYCbCrToRgb(-40, 0, 0), 0u) << "below black clamps to 0";
  EXPECT_EQ(boot::JpegYCbCrToRgb(400, 0, 0), 0x00FFFFFFu) << "above white clamps to 255";
  // A block with only its DC value transforms to a flat row: x0 / sqrt(2) / 2.
  int16_t flat[8] = {800, 0, 0, 0, 0, 0, 0, 0};
  boot::JpegIdct8(flat, 1);
  for (int16_t v : flat) EXPECT_EQ(v, 282);
  // The extreme values wrap instead of overflowing (the sanitizer would stop here).
  int16_t extreme[16] = {32767, 32767, 32767, 32767, 32767, 32767, 32767, 32767};
  boot::JpegIdct8(extreme, 2);
}

TEST(JpegHelpers, HuffmanTableExpansionIsCanonicalAndBounded) {
  // Two codes of length 2, one of length 3: 00, 01, 100.
  Bytes dht(17, 0);
  dht[0] = 0x10;
  dht[2] = 2;
  dht[3] = 1;
  for (uint8_t s : {0x01, 0x02, 0x11}) dht.push_back(s);
  boot::JpegHuffmanCodes codes;
  ASSERT_EQ(boot::JpegExpandHuffmanTable(codes, dht), 3u);
  EXPECT_EQ(codes[0].length, 2);
  EXPECT_EQ(codes[0].code, 0);
  EXPECT_EQ(codes[1].code, 1);
  EXPECT_EQ(codes[2].length, 3);
  EXPECT_EQ(codes[2].code, 4);
  EXPECT_EQ(codes[2].symbol, 0x11);
  EXPECT_EQ(codes[3].length, boot::kJpegEndOfTable);
  Bytes short_symbols(dht.begin(), dht.end() - 1);
  EXPECT_EQ(boot::JpegExpandHuffmanTable(codes, short_symbols), boot::kJpegBadTable);
  Bytes too_many(17, 0);
  too_many[16] = 255;
  too_many[15] = 2;
  too_many.resize(17 + 257, 0);
  EXPECT_EQ(boot::JpegExpandHuffmanTable(codes, too_many), boot::kJpegBadTable);
}

// Pictures of the logo decoder's two samplings, odd sizes, restart intervals and picture-made tables,
// against libjpeg-turbo's integer transform with plain upsampling. Our transform truncates at every step and
// the colour constants are a little off (blue's Cb factor is 1.764, red's Cr factor 1.428), so blue runs
// about 2.5 levels dark on average and a saturated edge differs by up to about 20; a wrong table, order or
// upsampling differs by far more.
TEST_F(Jpeg, AgreesWithLibjpegTurbo) {
  constexpr int kLargestDifference = 24;
  constexpr double kLargestMean = 3.0;
  struct Case {
    uint32_t width, height;
    Encoding encoding;
  } cases[] = {
      {100, 50, {Sampling::Quarter}},        {100, 50, {Sampling::Full}},
      {17, 9, {Sampling::Quarter}},          {64, 64, {Sampling::Full, 75, 1}},
      {120, 72, {Sampling::Quarter, 95, 2}}, {40, 40, {Sampling::Full, 50, 0, true}},
      {333, 211, {Sampling::Quarter, 85}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " sampling "
                                      << int(c.encoding.sampling) << " restart " << c.encoding.restart_rows);
    Bytes jpeg =
        jpeg_reference::Encode(jpeg_reference::Scene(c.width, c.height), c.width, c.height, c.encoding);
    uint32_t w = 0, h = 0;
    Bytes reference = jpeg_reference::DecodeLibjpeg(jpeg, &w, &h);
    Decoded ours = DecodeOurs(jpeg);
    ASSERT_EQ(ours.status, EFI_SUCCESS);
    EXPECT_EQ(ours.width, c.width);
    EXPECT_EQ(ours.height, c.height);
    Difference d = Compare(ours.rgb, reference);
    EXPECT_LE(d.largest, kLargestDifference);
    EXPECT_LE(d.mean, kLargestMean);
  }
}

TEST_F(Jpeg, AgreesWithStbImageAtFullChroma) {
  if (!jpeg_reference::HaveStbImage()) GTEST_SKIP() << "stb_image is not installed";
  constexpr int kLargestDifference = 24;
  Bytes jpeg = jpeg_reference::Encode(jpeg_reference::Scene(96, 80), 96, 80, {Sampling::Full, 90, 1});
  uint32_t w = 0, h = 0;
  Bytes reference = jpeg_reference::DecodeStb(jpeg, &w, &h);
  Decoded ours = DecodeOurs(jpeg);
  ASSERT_EQ(ours.status, EFI_SUCCESS);
  EXPECT_LE(Compare(ours.rgb, reference).largest, kLargestDifference);
}

TEST_F(Jpeg, RefusesWhatItDoesNotDecode) {
  Bytes scene = jpeg_reference::Scene(32, 16);
  for (Sampling s : {Sampling::Progressive, Sampling::Grey, Sampling::HalfWide}) {
    Bytes jpeg = jpeg_reference::Encode(scene, 32, 16, {s});
    EXPECT_EQ(DecodeOurs(jpeg).status, EFI_UNSUPPORTED) << int(s);
  }
  Bytes good = jpeg_reference::Encode(scene, 32, 16, {Sampling::Full});
  Bytes no_start = good;
  no_start[1] = 0xD9;
  EXPECT_EQ(DecodeOurs(no_start).status, EFI_UNSUPPORTED);
  // A second luminance DC table: one table set too many for the logo.
  Bytes surplus(good.begin(), good.begin() + 2);
  Bytes extra_dht = {0xFF, 0xC4, 0x00, 0x14, 0x00, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00};
  surplus.insert(surplus.end(), extra_dht.begin(), extra_dht.end());
  surplus.insert(surplus.end(), good.begin() + 2, good.end());
  EXPECT_EQ(DecodeOurs(surplus).status, EFI_UNSUPPORTED);
  // Every cut of the headers is refused, never read past.
  size_t scan = ScanStart(good);
  ASSERT_NE(scan, 0u);
  for (size_t cut = 0; cut < scan; cut++)
    EXPECT_TRUE(efi::IsError(DecodeOurs(Bytes(good.begin(), good.begin() + cut)).status)) << cut;
}

TEST_F(Jpeg, CallerBufferRules) {
  Bytes jpeg = jpeg_reference::Encode(jpeg_reference::Scene(20, 10), 20, 10, {Sampling::Quarter});
  uint32_t w = 0, h = 0, row = 0;
  std::vector<uint8_t> buffer(20 * 10 * 4 - 1);
  void* pixels = buffer.data();
  size_t size = buffer.size();
  EXPECT_EQ(boot::DecodeJpeg(jpeg.data(), jpeg.size(), &pixels, &size, &h, &w, &row), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 20u * 10 * 4);
  buffer.resize(size);
  pixels = buffer.data();
  // The caller's buffer is written in place and stays the caller's (a free here would trip the sanitizer).
  ASSERT_EQ(boot::DecodeJpeg(jpeg.data(), jpeg.size(), &pixels, &size, &h, &w, &row), EFI_SUCCESS);
  EXPECT_EQ(pixels, buffer.data());
  EXPECT_EQ(w, 20u);
  EXPECT_EQ(h, 10u);
}

// Broken scan data: the decoder stops at the break, keeps what came before and never fails the logo. With
// restart markers the next interval decodes again as if nothing had happened.
TEST_F(Jpeg, DamagedScanDataKeepsWhatItCanAndRestartsRealign) {
  constexpr uint32_t kW = 64, kH = 64;
  Bytes jpeg = jpeg_reference::Encode(jpeg_reference::Scene(kW, kH), kW, kH, {Sampling::Full, 90, 1});
  Decoded clean = DecodeOurs(jpeg);
  ASSERT_EQ(clean.status, EFI_SUCCESS);
  // Garble a stretch of the first restart interval.
  size_t scan = ScanStart(jpeg);
  ASSERT_NE(scan, 0u);
  Bytes damaged = jpeg;
  for (size_t i = scan + 4; i < scan + 40; i++)
    if (damaged[i] != 0xFF && damaged[i - 1] != 0xFF) damaged[i] = uint8_t(damaged[i] * 37 + 11) & 0x7F;
  Decoded d = DecodeOurs(damaged);
  ASSERT_EQ(d.status, EFI_SUCCESS);
  size_t second_row = size_t(8) * kW * 3;
  Bytes clean_rest(clean.rgb.begin() + second_row, clean.rgb.end());
  Bytes damaged_rest(d.rgb.begin() + second_row, d.rgb.end());
  EXPECT_EQ(Compare(clean_rest, damaged_rest).largest, 0) << "every later interval is intact";

  // Cut in the middle: the rows before the cut are there, the rest is black.
  Bytes cut(jpeg.begin(), jpeg.begin() + scan + (jpeg.size() - scan) / 2);
  Decoded half = DecodeOurs(cut);
  ASSERT_EQ(half.status, EFI_SUCCESS);
  EXPECT_EQ(Compare(Bytes(half.rgb.begin(), half.rgb.begin() + second_row),
                    Bytes(clean.rgb.begin(), clean.rgb.begin() + second_row))
                .largest,
            0);
  EXPECT_EQ(half.rgb.back(), 0);
}

}  // namespace
