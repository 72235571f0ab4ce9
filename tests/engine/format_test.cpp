/*
 * Checks the engine's text formatter by comparing whole output strings, then its width parser,
 * size limits and pool allocation, and last the debug log. The conversion and width tests need no
 * firmware, while the last two first call fake::Reset, because they allocate from the pool or read
 * the captured log, and end with TearDown.
 */
#include "engine/core/format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "engine/core/debug_print.h"
#include "engine/core/pool.h"
#include "tests/engine/fake_uefi.h"

namespace {

// Widens one char at a time, so the expected text must be plain ASCII.
std::u16string Wide(const char* s) { return std::u16string(s, s + std::char_traits<char>::length(s)); }

template <class... A>
std::u16string Format(const char16_t* format, A... args) {
  char16_t out[256];
  int n = engine::FormatWide(out, format, args...);
  // The returned count leaves out the terminator.
  EXPECT_EQ(size_t(n), std::char_traits<char16_t>::length(out));
  return out;
}

TEST(FormatWide, Conversions) {
  constexpr efi::Guid guid = efi::MakeGuid("8A91B1E1-56C7-4ADC-ABEB-1C2CA1729EFF");
  EXPECT_EQ(Format(u"%05d|%5d|%x|%X", 42, -42, -1, 0xabcu), Wide("00042|  -42|ffffffff|ABC"));
  EXPECT_EQ(Format(u"%ld %lx %d", int64_t(-5000000000), uint64_t(0x123456789A), 7),
            Wide("-5000000000 123456789a 7"));
  EXPECT_EQ(Format(u"%s/%S/%a/%c/%%", u"wide", "narrow", "ascii", 'z'), Wide("wide/narrow/ascii/z/%"));
  EXPECT_EQ(Format(u"%g", &guid), Wide("8a91b1e1-56c7-4adc-abeb-1c2ca1729eff"));
  EXPECT_EQ(Format(u"%G", &guid), Wide("8A91B1E1-56C7-4ADC-ABEB-1C2CA1729EFF"));
  EXPECT_EQ(Format(u"%r %r", EFI_NOT_FOUND, EFI_SUCCESS), Wide("EFI_NOT_FOUND EFI_SUCCESS"));
  EXPECT_EQ(Format(u"%r", efi::ErrorCode(0x64)), Wide("Status Code(8000000000000064)"));
  // The star takes 4 as the width and 3 as the value; an unknown letter prints as itself and uses
  // no argument.
  EXPECT_EQ(Format(u"%*d|%u|%p", 4, 3), Wide("   3|u|p"));  // no %u or %p in this language
  EXPECT_EQ(Format(u"50%"), Wide("50"));                    // a lone '%' at the end stops
}

TEST(FormatWide, FieldWidthsSkipBlanksTakeASignAndSaturate) {
  const struct {
    const char16_t* text;
    int32_t width;
    size_t used;
  } cases[] = {{u"12d", 12, 2},
               {u" \t7x", 7, 3},
               {u"-5s", -5, 2},
               {u"+3", 3, 2},
               {u"d", 0, 0},
               {u"99999999999d", INT32_MAX, 11},
               {u"-99999999999", INT32_MIN, 12}};
  for (const auto& c : cases) {
    const char16_t* end = nullptr;
    // Saturated digits are still consumed: eleven nines give INT32_MAX with 11 used. Without a
    // digit the width is 0 and the end stays put.
    EXPECT_EQ(engine::ParseFormatWidth(c.text, &end), c.width);
    EXPECT_EQ(size_t(end - c.text), c.used);
  }
}

TEST(FormatWide, SizeLimitsAndAllocation) {
  fake::Reset();
  char16_t out[8];
  // The size counts the terminator, so 5 leaves room for four characters.
  EXPECT_EQ(engine::FormatWideSized(out, 5, u"%s", u"abcdefgh"), 4);
  EXPECT_EQ(std::u16string(out), Wide("abcd"));
  EXPECT_EQ(engine::FormatWideSized(nullptr, 5, u"x"), -1);
  std::u16string long_text(3000, u'x');
  char16_t* all = engine::FormatWideAlloc(u"[%s]", long_text.c_str());
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(std::u16string(all).size(), 3002u);
  engine::FreePool(all);
  EXPECT_TRUE(fake::Get().live.empty());
  fake::TearDown();
}

TEST(DebugLog, LongMessagesAreCutAndMarked) {
  fake::Uefi& u = fake::Reset();
  std::string exact(2006, 'a'), huge(3000, 'b');
  EXPECT_EQ(engine::StatusCodeDebugPrint(0, "%a", exact.c_str()), EFI_SUCCESS);
  EXPECT_EQ(engine::StatusCodeDebugPrint(0, "%a", huge.c_str()), EFI_SUCCESS);
  ASSERT_EQ(u.log.size(), 2u);
  EXPECT_EQ(u.log[0], exact);
  // 1978 characters plus the 29 of the marker make 2007.
  EXPECT_EQ(u.log[1], std::string(1978, 'b') + "... DEBUG BUFFER OVERFLOW!!!\n");
  // Unlike FormatWide, the log prints %u as a number and %r as a plain name.
  engine::DebugLog("SetupCore: %r %u %s\n", EFI_ABORTED, 7u, u"w");
  EXPECT_EQ(u.log[2], "SetupCore: Aborted 7 w\n");
  fake::TearDown();
}

}  // namespace
