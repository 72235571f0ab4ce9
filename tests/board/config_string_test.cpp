// The board's configuration-string headers: built the way the routing service reads them, and matched only
// when GUID and NAME are exactly this store's.
#include "refboard/setup_forms/config_string.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr efi::Guid kGuid = efi::MakeGuid("7B59104A-C00D-4158-87FF-F04D6396A915");
const std::u16string kSetupHeader =
    u"GUID=4a10597b0dc0584187fff04d6396a915&NAME=00530065007400750070&PATH=0104";

TEST(ConfigString, BuildsHeaderInMemoryOrder) {
  board_forms::ConfigText text;
  const uint8_t path[] = {0x01, 0x04};
  ASSERT_TRUE(board_forms::AppendConfigHeader(text, kGuid, u"Setup", path));
  EXPECT_EQ(std::u16string(text.text()), kSetupHeader);
  text.Append(u"&WIDTH=");
  text.AppendHexNumber(0x1C4);
  EXPECT_EQ(std::u16string(text.text()), kSetupHeader + u"&WIDTH=1c4");
}

TEST(ConfigString, MatchesOnlyThisStore) {
  struct Case {
    std::u16string config;
    bool matches;
  };
  const Case cases[] = {
      {kSetupHeader, true},
      {kSetupHeader + u"&OFFSET=0&WIDTH=2", true},
      {u"GUID=4A10597B0DC0584187FFF04D6396A915&NAME=00530065007400750070&PATH=00",
       true},                                                                       // upper-case digits
      {u"GUID=4a10597b0dc0584187fff04d6396a916&NAME=00530065007400750070", false},  // another GUID
      {u"GUID=4a10597b0dc0584187fff04d6396a915&NAME=0053006500740075007000410063", false},  // a longer name
      {u"GUID=4a10597b0dc0584187fff04d6396a915&NAME=005300650074007500", false},    // cut in a character
      {u"GUID=4a10597b0dc0584187fff04d6396a915&NAME=0053006500740075", false},      // a shorter name
      {u"GUID=4a10597b0dc0584187fff04d6396a9", false},                              // cut in the GUID
      {u"GUID=4a10597b0dc0584187fff04d6396a9zz&NAME=00530065007400750070", false},  // not hex
      {u"NAME=00530065007400750070&GUID=4a10597b0dc0584187fff04d6396a915", false},  // out of order
      {u"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(board_forms::ConfigHeaderMatches(c.config.c_str(), kGuid, u"Setup"), c.matches)
        << std::string(c.config.begin(), c.config.end());
  EXPECT_FALSE(board_forms::ConfigHeaderMatches(nullptr, kGuid, u"Setup"));
}

TEST(ConfigString, BlockElementsAndBounds) {
  EXPECT_FALSE(board_forms::HasBlockElements(kSetupHeader.c_str()));
  EXPECT_TRUE(board_forms::HasBlockElements((kSetupHeader + u"&OFFSET=10&WIDTH=2").c_str()));
  // A string without a terminator in reach is not looked into.
  std::u16string endless(board_forms::kMaxConfigChars + 8, u'0');
  std::u16string huge = kSetupHeader + u"&OFFSET=0" + endless;
  EXPECT_FALSE(board_forms::HasBlockElements(huge.c_str()));
  EXPECT_FALSE(board_forms::ConfigHeaderMatches(huge.c_str(), kGuid, u"Setup"));
  // A full buffer fails and stays failed rather than running over.
  board_forms::ConfigText text;
  for (size_t i = 0; i < board_forms::ConfigText::kCapacity; i++) text.Append(u"x");
  EXPECT_FALSE(text.ok());
  EXPECT_EQ(text.length(), board_forms::ConfigText::kCapacity - 1);
}

}  // namespace
