// The sealed password fields: the hash against its published vectors, and what a sealed field holds and
// matches.
#include "engine/vars/password_field.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/context.h"
#include "tests/host/machine.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Two hex digits become one byte, so "120f" gives 0x12 and 0x0F. The condition i + 1 < size leaves
// out a single last digit and lets an empty text give an empty vector.
Bytes Hex(std::string_view hex) {
  Bytes out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(uint8_t(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

TEST(PasswordField, Pbkdf2HmacSha256GivesThePublishedVectors) {
  struct Case {
    std::string_view password, salt;
    uint32_t rounds;
    std::string_view derived;
  } cases[] = {
      {"password", "salt", 1, "1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af"},
      {"password", "salt", 4096, "c5e99f135ad1f1ab1a7a8b1647f2e6c444cbc2788dc83cdd2b05aa5405d79f43"},
      // Two blocks, the second cut short.
      {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
       "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9"},
      {"passwd", "salt", 1,
       "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
       "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.password) + " " + std::to_string(c.rounds));
    // The vector's own length sets how much is derived: one 32-byte SHA-256 block for the first
    // two cases, 40 and 64 bytes for the two that need a second block.
    Bytes expected = Hex(c.derived), out(expected.size());
    engine::Pbkdf2HmacSha256({reinterpret_cast<const uint8_t*>(c.password.data()), c.password.size()},
                             {reinterpret_cast<const uint8_t*>(c.salt.data()), c.salt.size()}, c.rounds, out);
    EXPECT_EQ(out, expected);
  }
}

class Sealed : public testing::Test {
 protected:
  void SetUp() override { engine::ResetContext(); }
  // The context outlives a test, so it is reset on both sides. The machine still exists here, as a
  // fixture's members are destroyed after TearDown.
  void TearDown() override { engine::ResetContext(); }
  host::Machine m;
};

TEST_F(Sealed, AFieldHoldsASaltedHashThatOnlyThePasswordMatchesInEitherCase) {
  // 40 bytes is the room that 20 UTF-16 characters would take as plain text.
  Bytes first(40), second(40);
  ASSERT_TRUE(engine::SealPasswordField(u"Secret1", 20, first));
  ASSERT_TRUE(engine::SealPasswordField(u"Secret1", 20, second));
  EXPECT_EQ(engine::ExaminePasswordField(first), engine::PasswordFieldState::Sealed);
  // A fresh salt each time: the same password never gives the same bytes.
  EXPECT_NE(first, second);
  // The length 5 is given because the literals hold zero bytes, at which a string_view made from
  // the bare literal would end. They are "SEC" and "Sec" in little-endian UTF-16 without the last
  // zero byte.
  for (std::string_view plain : {std::string_view("S\0E\0C", 5), std::string_view("S\0e\0c", 5)})
    EXPECT_EQ(std::search(first.begin(), first.end(), plain.begin(), plain.end()), first.end());
  struct Case {
    const char16_t* typed;
    bool matches;
  } cases[] = {{u"Secret1", true}, {u"SECRET1", true},   {u"secret1", true},
               {u"secret", false}, {u"secret12", false}, {u"", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(engine::SealedPasswordMatches(first, c.typed, 20), c.matches) << std::u16string(c.typed).size();
    EXPECT_EQ(engine::StoredPasswordMatches(engine::variable_id::kPasswords, second, c.typed, 20), c.matches);
  }
  // Only 20 characters count, as the prompt takes no more.
  Bytes long_one(40);
  // All 26 letters are offered with a limit of 26, yet the 20 letters a to t match below, so U to
  // Z did not enter the hash.
  ASSERT_TRUE(engine::SealPasswordField(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 26, long_one));
  EXPECT_TRUE(engine::SealedPasswordMatches(long_one, u"abcdefghijklmnopqrst", 20));
}

TEST_F(Sealed, EmptyShortAndForeignFields) {
  // The 0xEE fill proves that the zeros come from the call: an empty password succeeds and clears
  // the field.
  Bytes field(40, 0xEE);
  ASSERT_TRUE(engine::SealPasswordField(u"", 20, field));
  EXPECT_EQ(field, Bytes(40, 0));
  EXPECT_EQ(engine::ExaminePasswordField(field), engine::PasswordFieldState::Empty);
  EXPECT_FALSE(engine::StoredPasswordIsSet(engine::variable_id::kPasswords, field));
  // A field too short for the hash is never written with the text.
  Bytes short_field(16, 0xEE);
  // A refused seal still clears the 16 bytes, so the old content does not stay either.
  EXPECT_FALSE(engine::SealPasswordField(u"ABC", 20, short_field));
  EXPECT_EQ(short_field, Bytes(16, 0));
  // Bytes that the setup never wrote: the old reversible form, or anything else.
  Bytes text(40, 0);
  text[0] = 'A', text[2] = 'B', text[4] = 'C';
  Bytes noise(40);
  for (size_t i = 0; i < noise.size(); i++) noise[i] = uint8_t(i * 37 + 11);
  Bytes odd_rounds(40);
  ASSERT_TRUE(engine::SealPasswordField(u"ABC", 20, odd_rounds));
  // One changed byte in the round count of a proper seal is enough: the field becomes Invalid and
  // even the right password ABC no longer matches.
  odd_rounds[engine::password_field::kRoundsAt] = 40;
  for (const Bytes& b : {text, noise, odd_rounds}) {
    EXPECT_EQ(engine::ExaminePasswordField(b), engine::PasswordFieldState::Invalid);
    EXPECT_FALSE(engine::StoredPasswordIsSet(engine::variable_id::kPasswords, b));
    EXPECT_FALSE(engine::SealedPasswordMatches(b, u"ABC", 20));
  }
}

}  // namespace
