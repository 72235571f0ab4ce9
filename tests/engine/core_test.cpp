#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/device_paths.h"
#include "engine/core/hex.h"
#include "engine/core/pool.h"
#include "engine/core/text.h"
#include "tests/engine/fake_uefi.h"

namespace {

TEST(Hex, DecodesNumbersAndWords) {
  uint8_t buffer[4] = {};
  size_t size = 1, digits = 0;
  EXPECT_EQ(engine::DecodeHexNumber(buffer, &size, u"1A3", &digits), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 2u);
  EXPECT_EQ(engine::DecodeHexNumber(buffer, &size, u"1A3&", &digits), EFI_SUCCESS);
  EXPECT_EQ(buffer[0], 0xA3);
  EXPECT_EQ(buffer[1], 0x01);
  EXPECT_EQ(digits, 3u);
  size = sizeof buffer;
  EXPECT_EQ(engine::DecodeHexWords(buffer, &size, u"00410042", &digits), EFI_SUCCESS);
  EXPECT_EQ(std::memcmp(buffer, u"AB", 4), 0);
  for (const char16_t* j : {u"004A", u"004a"}) {
    size = 2;
    EXPECT_EQ(engine::DecodeHexWords(buffer, &size, j, &digits), EFI_SUCCESS);
    EXPECT_EQ(buffer[0], 'J');
  }
}

TEST(Hex, EncodesValuesWithinTheirBytes) {
  fake::Reset();
  const uint8_t number[] = {0x34, 0x12};
  efi::Char16* text = nullptr;
  EXPECT_EQ(engine::EncodeHexValue(&text, nullptr, number, 2), EFI_SUCCESS);
  EXPECT_EQ(std::u16string(text), u"1234");
  engine::FreePool(text);
  // Text without a terminator inside the value: the digits stop at the value's end.
  const char16_t unterminated[5] = {u'a', u'b', u'c', u'd', u'e'};
  EXPECT_EQ(engine::EncodeHexValue(&text, nullptr, reinterpret_cast<const uint8_t*>(unterminated), 10),
            EFI_SUCCESS);
  EXPECT_EQ(std::u16string(text), u"00610062006300640065");
  engine::FreePool(text);
  efi::Char16 name[16];
  size_t size = 4;
  EXPECT_EQ(engine::EncodeHexName(name, &size, u"Ab"), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 18u);
  size = sizeof name;
  EXPECT_EQ(engine::EncodeHexName(name, &size, u"Ab"), EFI_SUCCESS);
  EXPECT_EQ(std::u16string(name), u"00410062");
  EXPECT_TRUE(fake::Get().live.empty());
  fake::TearDown();
}

TEST(Text, ColorEscapes) {
  uint8_t a = 255, b = 255, c = 255;
  EXPECT_EQ(engine::ParseColorEscape(u"\x1b[1;37;44mAB", &a, &b, &c), 9u);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 37);
  EXPECT_EQ(c, 44);
  EXPECT_EQ(engine::ParseColorEscape(u"\x1b[m", &a, &b, &c), 2u);
  EXPECT_EQ(engine::ParseColorEscape(u"\x1b[1;2;3;4;5;6", &a, &b, &c), 0u);
  EXPECT_EQ(engine::ParseColorEscape(u"\x1b[", &a, &b, &c), 0u);  // the text ends inside the escape
}

TEST(Pool, ResizeKeepsWhatFits) {
  fake::Uefi& u = fake::Reset();
  auto* p = static_cast<uint8_t*>(engine::PoolAlloc(4));
  std::memcpy(p, "\1\2\3\4", 4);
  auto* q = static_cast<uint8_t*>(engine::ResizePool(p, 4, 2));
  EXPECT_EQ(q[0], 1);
  EXPECT_EQ(q[1], 2);
  u.fail_allocation_at = 0;
  EXPECT_EQ(engine::ResizePool(q, 2, 8), nullptr);  // the old buffer stays
  EXPECT_EQ(engine::FreePoolAndClear(&q), EFI_SUCCESS);
  EXPECT_EQ(q, nullptr);
  EXPECT_TRUE(u.live.empty());
  EXPECT_LT(engine::CompareBytes("abcdefghij", "abcdefghik", 10), 0);
  fake::TearDown();
}

std::vector<uint8_t> Node(uint8_t type, uint8_t subtype, std::vector<uint8_t> body) {
  std::vector<uint8_t> n = {type, subtype, uint8_t(body.size() + 4), 0};
  n.insert(n.end(), body.begin(), body.end());
  return n;
}

TEST(DevicePaths, TextWalksEveryNodeAndStopsAtBrokenOnes) {
  fake::Reset();
  std::vector<uint8_t> path = Node(1, 1, {2, 0x1F});  // PCI function 2, device 0x1F
  auto usb = Node(3, 5, {3, 0});
  path.insert(path.end(), usb.begin(), usb.end());
  std::vector<uint8_t> file = Node(4, 4, {});
  for (char16_t c : std::u16string(u"\\EFI\\BOOT\\X.EFI")) file.push_back(uint8_t(c)), file.push_back(0);
  file.push_back(0), file.push_back(0);
  file[2] = uint8_t(file.size());
  path.insert(path.end(), file.begin(), file.end());
  auto end = Node(0x7F, 0xFF, {});
  path.insert(path.end(), end.begin(), end.end());
  auto* dp = reinterpret_cast<const efi::DevicePath*>(path.data());
  efi::Char16* text = engine::DevicePathText(dp);
  EXPECT_EQ(std::u16string(text), u"PCI(1F|2)\\USB(3,0)\\\\EFI\\BOOT\\X.EFI\\");
  engine::FreePool(text);
  EXPECT_EQ(engine::DevicePathByteSize(dp), path.size());

  // A zero-length node ends the walk instead of spinning on it.
  std::vector<uint8_t> broken = Node(1, 1, {0, 1});
  broken.insert(broken.end(), {3, 5, 0, 0, 0x7F, 0xFF, 4, 0});
  text = engine::DevicePathText(reinterpret_cast<const efi::DevicePath*>(broken.data()));
  EXPECT_EQ(std::u16string(text), u"PCI(1|0)\\");
  engine::FreePool(text);
  EXPECT_TRUE(fake::Get().live.empty());
  fake::TearDown();
}

}  // namespace
