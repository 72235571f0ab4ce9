// The IFR expression evaluator over hand-assembled expressions and a fake host: results by the UEFI
// standard, the failures that must not crash or loop, and rules on their own bounded stack.
#include "engine/ifr/expression.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "engine/ifr/opcodes.h"
#include "tests/engine/fake_uefi.h"

namespace {

using engine::ifr::Evaluation;
using engine::ifr::Op;
using engine::ifr::Text;
using engine::ifr::Value;
using engine::ifr::ValueType;
using Bytes = std::vector<uint8_t>;

// One opcode: its number, its length with the scope bit, its payload.
Bytes O(Op code, std::initializer_list<uint8_t> payload = {}, bool scope = false) {
  // The length byte counts the two header bytes and shares its top bit with the scope flag, so a
  // payload can have at most 125 bytes.
  Bytes b{uint8_t(code), uint8_t((2 + payload.size()) | (scope ? 0x80 : 0))};
  b.insert(b.end(), payload);
  return b;
}
void Append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }
Bytes U8(uint8_t v) { return O(Op::Uint8, {v}); }
// Written by hand as ten bytes, two of header and eight of value, lowest byte first.
Bytes U64(uint64_t v) {
  Bytes b{uint8_t(Op::Uint64), 10};
  for (int i = 0; i < 8; i++) b.push_back(uint8_t(v >> (8 * i)));
  return b;
}
// Pushes a string by its id; the ids used by the tests are keys of FakeHost::strings.
Bytes Str(uint16_t id) { return O(Op::StringRef1, {uint8_t(id), uint8_t(id >> 8)}); }
Bytes EqIdVal(uint16_t q, uint16_t v) {
  return O(Op::EqIdVal, {uint8_t(q), uint8_t(q >> 8), uint8_t(v), uint8_t(v >> 8)});
}

// SUPPRESS_IF <parts> END
Bytes Condition(std::initializer_list<Bytes> parts) {
  // A condition gives the evaluator a start and an end. Its opener and END are part of the length
  // that a successful evaluation reports.
  Bytes b = O(Op::SuppressIf, {}, true);
  for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
  Bytes end = O(Op::End);
  b.insert(b.end(), end.begin(), end.end());
  return b;
}

// Answers the evaluator from plain maps and a byte array that a test can fill and inspect. Stores
// and strings change during an evaluation, so table-driven tests build a new host for each row.
class FakeHost final : public engine::ifr::ExpressionHost {
 public:
  // Question 1 doubles as the "this" question. Question 2 is wider than 16 bits on purpose:
  // 0x10005 equals the list entry 5 only if its low 16 bits alone are compared.
  std::map<uint16_t, uint64_t> questions{{1, 3}, {2, 0x10005}};
  std::map<uint16_t, std::u16string> strings{{10, u"ABAB"},  {11, u"B"},    {12, u"0x1F"}, {13, u"12"},
                                             {14, u"x"},     {15, u"abc1"}, {16, u"09"},   {17, u"az"},
                                             {18, u"ab1-"},  {19, u"az09"}, {20, u"abc"},  {21, u"abd"},
                                             {22, u"a,b,c"}, {23, u","},    {24, u"hello"}};
  std::map<uint8_t, Bytes> rules;
  // New strings get ids from 100 upwards, above those the tests define, so a result never
  // overwrites an operand.
  uint16_t next_string = 100;
  // Store 1: eight bytes; a "regex" syntax whose patterns match as prefixes; one permission held.
  Bytes store{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
  static constexpr efi::Guid kPrefixSyntax = efi::MakeGuid("0D5B2E41-1C9A-4F0B-8E3D-6A7B9C0D1E2F");
  static constexpr efi::Guid kHeldPermission = efi::MakeGuid("5E7C0B13-2D4A-4C61-9F8E-1A2B3C4D5E6F");

  efi::Status StoreRead(uint16_t id, uint16_t offset, uint8_t width, uint64_t& out) override {
    // The whole field must lie inside the store: offset 6 with width 4 ends at 10, past the 8
    // bytes, and is refused before anything is read.
    if (id != 1 || size_t(offset) + width > store.size()) return EFI_NOT_FOUND;
    out = 0;
    // Little-endian assembly: offset 2 and width 2 read 0x33 and 0x44 and give 0x4433.
    for (uint8_t i = 0; i < width; i++) out |= uint64_t(store[offset + i]) << (8 * i);
    return EFI_SUCCESS;
  }
  efi::Status StoreWrite(uint16_t id, uint16_t offset, uint8_t width, uint64_t value) override {
    if (id != 1 || size_t(offset) + width > store.size()) return EFI_NOT_FOUND;
    // Touches just width bytes and drops the value's higher ones, so the neighbours in the store
    // keep their contents.
    for (uint8_t i = 0; i < width; i++) store[offset + i] = uint8_t(value >> (8 * i));
    return EFI_SUCCESS;
  }
  efi::Status HasPermission(const efi::Guid& permission, bool& granted) override {
    // A permission that is not held is an answer and not an error: the call succeeds and granted
    // says no.
    granted = permission == kHeldPermission;
    return EFI_SUCCESS;
  }
  efi::Status RegexMatch(const efi::Guid& syntax, const Text& text, const Text& pattern,
                         bool& matched) override {
    // An unknown syntax is reported as unsupported, which the evaluator is expected to turn into
    // an undefined result and not into a failure.
    if (!(syntax == kPrefixSyntax)) return EFI_UNSUPPORTED;
    // The length is compared first, so std::equal never reads past a text shorter than the
    // pattern. Pattern "abc" matches "abc1"; "hello" does not match it.
    matched = pattern.length() <= text.length() &&
              std::equal(pattern.chars(), pattern.chars() + pattern.length(), text.chars());
    return EFI_SUCCESS;
  }

  efi::Status QuestionValue(uint16_t id, Value& out) override {
    auto it = questions.find(id);
    if (it == questions.end()) return EFI_NOT_FOUND;
    // Each question comes out as a 64-bit number, so expressions on questions yield Uint64
    // whatever the question's own width.
    out = {ValueType::Uint64, it->second};
    return EFI_SUCCESS;
  }
  efi::Status ThisValue(Value& out) override { return QuestionValue(1, out); }
  // An empty span stands for a missing rule. A found rule is lent out and not copied, so its bytes
  // must not be replaced while an evaluation runs.
  std::span<const uint8_t> RuleExpression(uint8_t id) override {
    auto it = rules.find(id);
    return it == rules.end() ? std::span<const uint8_t>{} : std::span<const uint8_t>(it->second);
  }
  efi::Status StringText(uint16_t id, Text& out) override {
    auto it = strings.find(id);
    if (it == strings.end()) return EFI_NOT_FOUND;
    // Append adds to what is there, so the text is emptied first. A failed append means that the
    // text could not get its memory.
    out.Clear();
    return out.Append(it->second.data(), it->second.size()) ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
  }
  efi::Status NewString(const Text& text, uint16_t& id) override {
    // The id returned here is what a string result carries as its number; TextOf uses it to find
    // the characters again.
    id = next_string++;
    strings[id] = std::u16string(text.chars(), text.length());
    return EFI_SUCCESS;
  }
  // Anything but a string gives "?", so a result of the wrong type shows up as a text mismatch.
  std::u16string TextOf(const Value& v) {
    return v.type == ValueType::String ? strings[uint16_t(v.number)] : u"?";
  }
};

// GET and SET: store id, VarStoreInfo, value type.
Bytes StoreOp(Op code, uint16_t store, uint16_t info, ValueType type) {
  // The payload is five bytes: store id, offset and value type. A shorter one must be refused,
  // which the "cut short" row checks with three.
  return O(code, {uint8_t(store), uint8_t(store >> 8), uint8_t(info), uint8_t(info >> 8), uint8_t(type)});
}
// An opcode that carries a GUID: SECURITY and MATCH2.
Bytes GuidOp(Op code, const efi::Guid& guid) {
  // The length 18 is two header bytes and the 16 of the GUID, which is copied as it lies in
  // memory.
  Bytes b{uint8_t(code), 18};
  const uint8_t* raw = reinterpret_cast<const uint8_t*>(&guid);
  b.insert(b.end(), raw, raw + sizeof(guid));
  return b;
}
// MAP over <pairs> up to its END.
Bytes Map(std::initializer_list<Bytes> pairs) {
  // Each pair is an expression to match followed by an expression for the result. The key is not
  // part of the scope: it must have been pushed before MAP.
  Bytes b = O(Op::Map, {}, true);
  for (const Bytes& p : pairs) b.insert(b.end(), p.begin(), p.end());
  Bytes end = O(Op::End);
  b.insert(b.end(), end.begin(), end.end());
  return b;
}
// Joins opcodes without any framing, so several of them can form one half of a MAP pair.
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes b;
  for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
  return b;
}

// One expression with its expected outcome. A failure is expected to leave type Other and number
// 0, so the value columns are checked for failing rows too.
struct Case {
  const char* name;
  Bytes expression;
  efi::Status status;
  ValueType type;
  uint64_t number;  // for numbers and booleans
};

TEST(IfrExpression, Operators) {
  // All ones serves twice: as the wrapped result of 0 - 1 and as the index FIND gives when nothing
  // matches.
  const uint64_t kOnes = ~0ull;
  // Operands are pushed left to right. FIND looks for "B" in "ABAB" from index 2 and gets 3, not
  // the earlier hit at 1. SPAN reads its set as pairs of low and high characters: in "abc1" the
  // first one within 0-9 is at 3, and in "ab1-" the first one outside a-z and 0-9 is also at 3. A
  // shift count is taken modulo 64, so 65 shifts 1 to 2.
  const Case cases[] = {
      {"eq-id-val then not", Condition({EqIdVal(1, 3), O(Op::Not)}), EFI_SUCCESS, ValueType::Boolean, 0},
      {"eq-id-val list takes the low 16 bits", Condition({O(Op::EqIdValList, {2, 0, 2, 0, 9, 0, 5, 0})}),
       EFI_SUCCESS, ValueType::Boolean, 1},
      {"0 - 1 wraps", Condition({U8(0), U8(1), O(Op::Subtract)}), EFI_SUCCESS, ValueType::Uint64, kOnes},
      {"shift by 65 shifts by 1", Condition({U8(1), U8(65), O(Op::ShiftLeft)}), EFI_SUCCESS,
       ValueType::Uint64, 2},
      {"multiply takes all 64 bits", Condition({U8(3), U64(0x100000002), O(Op::Multiply)}), EFI_SUCCESS,
       ValueType::Uint64, 0x300000006},
      {"divide takes all 64 bits", Condition({U64(5ull << 32), U64(1ull << 32), O(Op::Divide)}), EFI_SUCCESS,
       ValueType::Uint64, 5},
      {"modulo takes all 64 bits", Condition({U64(7), U64(0x100000000), O(Op::Modulo)}), EFI_SUCCESS,
       ValueType::Uint64, 7},
      {"divide by zero fails", Condition({U8(5), U8(0), O(Op::Divide)}), EFI_INVALID_PARAMETER,
       ValueType::Other, 0},
      {"modulo by zero fails", Condition({U8(5), U8(0), O(Op::Modulo)}), EFI_INVALID_PARAMETER,
       ValueType::Other, 0},
      {"numbers compare unsigned", Condition({O(Op::Ones), O(Op::One), O(Op::GreaterThan)}), EFI_SUCCESS,
       ValueType::Boolean, 1},
      {"texts compare by character", Condition({Str(20), Str(21), O(Op::LessThan)}), EFI_SUCCESS,
       ValueType::Boolean, 1},
      {"a text and a number do not compare", Condition({Str(20), U8(1), O(Op::Equal)}), EFI_INVALID_PARAMETER,
       ValueType::Other, 0},
      {"and wants booleans", Condition({O(Op::True), U8(1), O(Op::And)}), EFI_INVALID_PARAMETER,
       ValueType::Other, 0},
      {"conditional takes the last pushed when it holds",
       Condition({O(Op::True), U8(1), U8(2), O(Op::Conditional)}), EFI_SUCCESS, ValueType::Uint8, 2},
      {"to-uint of hex text", Condition({Str(12), O(Op::ToUint)}), EFI_SUCCESS, ValueType::Uint64, 31},
      {"to-uint of decimal text", Condition({Str(13), O(Op::ToUint)}), EFI_SUCCESS, ValueType::Uint64, 12},
      {"to-uint of other text is undefined", Condition({Str(14), O(Op::ToUint)}), EFI_SUCCESS,
       ValueType::Other, 0},
      {"find from an index", Condition({Str(10), Str(11), U8(2), O(Op::Find, {0})}), EFI_SUCCESS,
       ValueType::Uint64, 3},
      {"find nothing", Condition({Str(10), Str(20), U8(0), O(Op::Find, {0})}), EFI_SUCCESS, ValueType::Uint64,
       kOnes},
      {"span to the first matching character", Condition({Str(15), Str(16), U8(0), O(Op::Span, {0})}),
       EFI_SUCCESS, ValueType::Uint64, 3},
      {"span to the first character outside every range",
       Condition({Str(18), Str(19), U8(0), O(Op::Span, {1})}), EFI_SUCCESS, ValueType::Uint64, 3},
      {"span from beyond the text", Condition({Str(15), Str(16), U8(9), O(Op::Span, {0})}), EFI_UNSUPPORTED,
       ValueType::Other, 0},
      {"length", Condition({Str(24), O(Op::Length)}), EFI_SUCCESS, ValueType::Uint64, 5},
      {"two values left", Condition({U8(1), U8(2)}), EFI_INVALID_PARAMETER, ValueType::Other, 0},
      {"nothing left", Condition({}), EFI_ACCESS_DENIED, ValueType::Other, 0},
      {"an unknown question", Condition({EqIdVal(77, 1)}), EFI_NOT_FOUND, ValueType::Other, 0},
      {"question-ref2 beyond 16 bits", Condition({U64(0x10001), O(Op::QuestionRef2)}), EFI_NOT_FOUND,
       ValueType::Other, 0},
      {"this", Condition({O(Op::This)}), EFI_SUCCESS, ValueType::Uint64, 3},
      {"version", Condition({O(Op::Version)}), EFI_SUCCESS, ValueType::Uint16, 0x0231},
  };
  for (const Case& c : cases) {
    FakeHost host;
    Evaluation e = engine::ifr::EvaluateExpression(c.expression, host);
    // Statuses and types are compared as integers, so a mismatch prints numbers next to the row's
    // name.
    EXPECT_EQ(uint64_t(e.status), uint64_t(c.status)) << c.name;
    EXPECT_EQ(int(e.value.type), int(c.type)) << c.name;
    EXPECT_EQ(e.value.number, c.number) << c.name;
    if (!efi::IsError(e.status)) {
      // Checked for successes only: the evaluator must have consumed the opener, every opcode and
      // the END.
      EXPECT_EQ(e.length, c.expression.size()) << c.name;
    }
  }
}

TEST(IfrExpression, StoresMapsPermissionsAndPatterns) {
  const efi::Guid other = efi::MakeGuid("9A8B7C6D-5E4F-4A3B-8C2D-1E0F9A8B7C6D");
  // Maps 1 to 10 and 2 to 20; the rows below look up 1, 2 and the missing key 3.
  const Bytes map_pairs = Map({U8(1), U8(10), U8(2), U8(20)});
  // The number after the store id is a byte offset. A boolean read from the byte 0x11 becomes 1,
  // not 0x11. In the nested map the key 1 selects a result that is itself a map, whose key 2 gives
  // 7. For MATCH2 the pattern goes first: "abc" and then "abc1" match, while "abc" against "hello"
  // does not.
  const Case cases[] = {
      {"get a u16 at an offset", Condition({StoreOp(Op::Get, 1, 2, ValueType::Uint16)}), EFI_SUCCESS,
       ValueType::Uint16, 0x4433},
      {"get a boolean", Condition({StoreOp(Op::Get, 1, 0, ValueType::Boolean)}), EFI_SUCCESS,
       ValueType::Boolean, 1},
      {"get from an unknown store", Condition({StoreOp(Op::Get, 9, 0, ValueType::Uint8)}), EFI_NOT_FOUND,
       ValueType::Other, 0},
      {"get past the store's end", Condition({StoreOp(Op::Get, 1, 6, ValueType::Uint32)}), EFI_NOT_FOUND,
       ValueType::Other, 0},
      {"get of a text type", Condition({StoreOp(Op::Get, 1, 0, ValueType::String)}), EFI_UNSUPPORTED,
       ValueType::Other, 0},
      {"get cut short", Condition({O(Op::Get, {1, 0, 2})}), EFI_INVALID_PARAMETER, ValueType::Other, 0},
      {"set pushes what it wrote", Condition({U8(0xAB), StoreOp(Op::Set, 1, 7, ValueType::Uint8)}),
       EFI_SUCCESS, ValueType::Uint8, 0xAB},
      {"set of undefined writes nothing",
       Condition({O(Op::Undefined), StoreOp(Op::Set, 1, 7, ValueType::Uint8)}), EFI_SUCCESS, ValueType::Other,
       0},
      {"set of a text", Condition({Str(20), StoreOp(Op::Set, 1, 0, ValueType::Uint8)}), EFI_INVALID_PARAMETER,
       ValueType::Other, 0},
      {"set into an unknown store", Condition({U8(1), StoreOp(Op::Set, 4, 0, ValueType::Uint8)}),
       EFI_NOT_FOUND, ValueType::Other, 0},
      {"map picks the first equal match", Condition({U8(2), map_pairs}), EFI_SUCCESS, ValueType::Uint8, 20},
      {"map without an equal match is undefined", Condition({U8(3), map_pairs}), EFI_SUCCESS,
       ValueType::Other, 0},
      {"map's result goes on into the expression", Condition({U8(1), map_pairs, U8(1), O(Op::Add)}),
       EFI_SUCCESS, ValueType::Uint64, 11},
      {"map inside a map", Condition({U8(1), Map({U8(1), Cat({U8(2), Map({U8(2), U8(7)})})})}), EFI_SUCCESS,
       ValueType::Uint8, 7},
      {"map with half a pair", Condition({U8(1), Map({U8(1)})}), EFI_INVALID_PARAMETER, ValueType::Other, 0},
      {"map without a key", Condition({map_pairs}), EFI_ACCESS_DENIED, ValueType::Other, 0},
      {"map without a scope", Condition({U8(1), O(Op::Map), U8(1), U8(2)}), EFI_INVALID_PARAMETER,
       ValueType::Other, 0},
      {"security: a held permission", Condition({GuidOp(Op::Security, FakeHost::kHeldPermission)}),
       EFI_SUCCESS, ValueType::Boolean, 1},
      {"security: another permission", Condition({GuidOp(Op::Security, other)}), EFI_SUCCESS,
       ValueType::Boolean, 0},
      {"security cut short", Condition({O(Op::Security, {1, 2, 3})}), EFI_INVALID_PARAMETER, ValueType::Other,
       0},
      {"match2 without a match", Condition({Str(20), Str(24), GuidOp(Op::Match2, FakeHost::kPrefixSyntax)}),
       EFI_SUCCESS, ValueType::Boolean, 0},
      {"match2: the pattern is pushed first",
       Condition({Str(20), Str(15), GuidOp(Op::Match2, FakeHost::kPrefixSyntax)}), EFI_SUCCESS,
       ValueType::Boolean, 1},
      {"match2 of an unknown syntax is undefined", Condition({Str(20), Str(20), GuidOp(Op::Match2, other)}),
       EFI_SUCCESS, ValueType::Other, 0},
      {"match2 of a number", Condition({U8(1), Str(20), GuidOp(Op::Match2, FakeHost::kPrefixSyntax)}),
       EFI_UNSUPPORTED, ValueType::Other, 0},
  };
  for (const Case& c : cases) {
    // SET rows alter the store, so a shared host would make later GET rows depend on the order of
    // the table.
    FakeHost host;
    Evaluation e = engine::ifr::EvaluateExpression(c.expression, host);
    EXPECT_EQ(uint64_t(e.status), uint64_t(c.status)) << c.name;
    EXPECT_EQ(int(e.value.type), int(c.type)) << c.name;
    EXPECT_EQ(e.value.number, c.number) << c.name;
    if (!efi::IsError(e.status)) {
      EXPECT_EQ(e.length, c.expression.size()) << c.name;
    }
  }

  // SET changes the store, and only the bytes of its width.
  FakeHost host;
  // 0x0102 written at offset 1 with width 2 puts 0x02 and 0x01 there; 0x11 before and 0x44 after
  // must survive.
  Bytes set = Condition({U64(0x0102), StoreOp(Op::Set, 1, 1, ValueType::Uint16)});
  ASSERT_EQ(uint64_t(engine::ifr::EvaluateExpression(set, host).status), uint64_t(EFI_SUCCESS));
  EXPECT_EQ(host.store, (Bytes{0x11, 0x02, 0x01, 0x44, 0x55, 0x66, 0x77, 0x88}));
  // A MAP whose scope runs off the bytes, in an exact-size copy.
  Bytes open = Cat({O(Op::SuppressIf, {}, true), U8(1), O(Op::Map, {}, true), U8(1), U8(2)});
  // A vector grown by appending may have spare room behind its contents, where a read past the end
  // would go unnoticed.
  std::vector<uint8_t> exact(open);
  EXPECT_EQ(
      uint64_t(
          engine::ifr::EvaluateExpression(std::span<const uint8_t>(exact.data(), exact.size()), host).status),
      uint64_t(EFI_INVALID_PARAMETER));
  // Maps nested past the bound fail instead of recursing on.
  Bytes deep = U8(1);
  // Each round puts the previous expression into the result half of a new map, so the nesting ends
  // up kMaxRuleDepth maps deep. MAP needs no room for its contents in its own length byte, so the
  // depth is not limited by the encoding.
  for (unsigned i = 0; i < engine::ifr::kMaxRuleDepth; i++) deep = Cat({U8(1), Map({U8(1), deep})});
  EXPECT_EQ(uint64_t(engine::ifr::EvaluateExpression(Condition({deep}), host).status), uint64_t(EFI_ABORTED));
}

TEST(IfrExpression, StringResults) {
  struct TextCase {
    const char* name;
    Bytes expression;
    std::u16string text;
  };
  // TO_STRING's format byte is 0 for decimal, 2 for lower and 3 for upper hex. MID takes 3
  // characters of "hello" from index 1, giving "ell"; TOKEN 1 of "a,b,c" is "b". An index beyond
  // the text yields an empty string and no error.
  const TextCase cases[] = {
      {"to-string lower hex", Condition({U8(255), O(Op::ToString, {2})}), u"ff"},
      {"to-string upper hex", Condition({U8(255), O(Op::ToString, {3})}), u"FF"},
      {"to-string decimal", Condition({U8(42), O(Op::ToString, {0})}), u"42"},
      {"to-string of a boolean", Condition({O(Op::True), O(Op::ToString, {0})}), u"True"},
      {"catenate", Condition({Str(20), Str(24), O(Op::Catenate)}), u"abchello"},
      {"mid", Condition({Str(24), U8(1), U8(3), O(Op::Mid)}), u"ell"},
      {"mid beyond the end", Condition({Str(24), U8(9), U8(3), O(Op::Mid)}), u""},
      {"token", Condition({Str(22), Str(23), U8(1), O(Op::Token)}), u"b"},
      {"token past the last delimiter", Condition({Str(22), Str(23), U8(5), O(Op::Token)}), u""},
      {"to-upper", Condition({Str(24), O(Op::ToUpper)}), u"HELLO"},
  };
  for (const TextCase& c : cases) {
    FakeHost host;
    Evaluation e = engine::ifr::EvaluateExpression(c.expression, host);
    // Stops the test here on failure, since the value names a string only after a success.
    ASSERT_FALSE(efi::IsError(e.status)) << c.name;
    // The result is an id in this row's host, so the text must be looked up before that host goes
    // out of scope.
    EXPECT_EQ(host.TextOf(e.value), c.text) << c.name;
  }
}

// Texts are as long as they are: a 1000-character string goes through the string operators whole, and the
// pool memory it took is given back; when the pool fails the evaluation says so.
TEST(IfrExpression, ALongTextGoesThroughTheStringOperatorsWhole) {
  // Starts the fake pool afresh, so that the check for live memory below counts only what this
  // test allocated.
  fake::Reset();
  std::u16string long_text;
  // The alphabet repeats every 26 characters, which makes the last one, at index 999, an "l", as
  // 999 is 38 * 26 + 11.
  for (size_t i = 0; i < 1000; i++) long_text.push_back(char16_t(u'a' + i % 26));
  struct LongCase {
    const char* name;
    Bytes expression;
    uint64_t number;
    std::u16string text;
  };
  // 0x03DE is 990: from there the next "l" is the last character, at 999. MID starts at 0x03E0,
  // which is 992, and asks for 20 characters but gets the 8 that are left. CATENATE adds the five
  // of "hello" to reach 1005.
  const LongCase cases[] = {
      {"length", Condition({Str(30), O(Op::Length)}), 1000, {}},
      {"catenate", Condition({Str(30), Str(24), O(Op::Catenate), O(Op::Length)}), 1005, {}},
      {"find past the in-place part",
       Condition({Str(30), Str(31), O(Op::Uint16, {0xDE, 0x03}), O(Op::Find, {0})}),
       999,
       {}},
      {"mid at the end", Condition({Str(30), O(Op::Uint16, {0xE0, 0x03}), U8(20), O(Op::Mid)}), 0,
       long_text.substr(992)},
      {"to-upper keeps every character", Condition({Str(30), O(Op::ToUpper), O(Op::Length)}), 1000, {}},
      {"texts differing at the last character compare",
       Condition({Str(30), Str(32), O(Op::LessThan)}),
       1,
       {}},
  };
  for (const LongCase& c : cases) {
    FakeHost host;
    host.strings[30] = long_text;
    // String 31 is the single last character. String 32 differs from string 30 in that place
    // alone, with "z" above "l", so LESS_THAN holds only if the comparison runs to the very end.
    host.strings[31] = long_text.substr(999);
    host.strings[32] = long_text.substr(0, 999) + u"z";
    Evaluation e = engine::ifr::EvaluateExpression(c.expression, host);
    ASSERT_EQ(uint64_t(e.status), uint64_t(EFI_SUCCESS)) << c.name;
    // An empty expected text marks a row whose result is a number.
    if (c.text.empty())
      EXPECT_EQ(e.value.number, c.number) << c.name;
    else
      EXPECT_EQ(host.TextOf(e.value), c.text) << c.name;
  }
  // Every evaluation has ended by now, so any allocation still live would be a leak of the
  // evaluator's texts.
  EXPECT_TRUE(fake::Get().live.empty());
  FakeHost host;
  host.strings[30] = long_text;
  // With the pool made to fail, the catenate row must report the lack of memory and not return a
  // shortened text.
  fake::Get().fail_allocation_at = 0;
  EXPECT_EQ(uint64_t(engine::ifr::EvaluateExpression(cases[1].expression, host).status),
            uint64_t(EFI_OUT_OF_RESOURCES));
  fake::TearDown();
}

TEST(IfrExpression, MalformedBytesFailWithoutReadingPast) {
  FakeHost host;
  // 0x0A is SUPPRESS_IF, and 0x82 is length 2 with the scope bit. The Uint16 opcode claims 4 bytes
  // where 3 remain. The value list claims 0xFFFF entries inside an opcode of 6 bytes. The last
  // opener claims 9 bytes of the 2 there are.
  const Bytes cases[] = {
      {0x0A, 0x82, uint8_t(Op::Uint8), 0x00},                                // a zero-length opcode
      {0x0A, 0x82, uint8_t(Op::Uint16), 0x04, 0x01},                         // runs past the end
      {0x0A, 0x82, uint8_t(Op::EqIdVal), 0x04, 0x01, 0x00},                  // too short for its fields
      {0x0A, 0x82, uint8_t(Op::EqIdValList), 0x06, 0x01, 0x00, 0xFF, 0xFF},  // a list longer than the opcode
      {0x0A, 0x09},  // an opener longer than the bytes
  };
  for (const Bytes& bytes : cases) {
    // An exact-size copy, so that the sanitizer sees any read past it.
    std::vector<uint8_t> exact(bytes);
    Evaluation e =
        engine::ifr::EvaluateExpression(std::span<const uint8_t>(exact.data(), exact.size()), host);
    // Only the fact of a failure is required here; the particular status is left open.
    EXPECT_TRUE(efi::IsError(e.status));
  }
  // Not a condition: nothing consumed, undefined.
  Bytes text = O(Op::Text, {0, 0, 0, 0, 0, 0});
  // A length of 0 with a success tells the caller that no condition starts here, which is
  // different from a condition that failed.
  Evaluation e = engine::ifr::EvaluateExpression(text, host);
  EXPECT_EQ(uint64_t(e.status), uint64_t(EFI_SUCCESS));
  EXPECT_EQ(e.length, 0u);
  EXPECT_EQ(int(e.value.type), int(engine::ifr::kUndefinedMarker));
}

// The value stack takes as many cells as the expression pushes: past the cells it keeps in place it grows
// in pool memory, gives it back, and fails only when the pool does.
TEST(IfrExpression, TheValueStackGrowsAsDeepAsTheExpressionPushes) {
  fake::Reset();
  FakeHost host;
  // Three times the in-place cells and a few more, so growing once by a small step would not do.
  constexpr size_t kDepth = 3 * engine::ifr::kStackCellsInPlace + 7;
  Bytes deep = O(Op::SuppressIf, {}, true);
  for (size_t i = 0; i < kDepth; i++) Append(deep, O(Op::One));
  // N pushes need N - 1 additions to leave one value, and a sum of ones equals the depth: any cell
  // lost or damaged while the stack moved would change it.
  for (size_t i = 1; i < kDepth; i++) Append(deep, O(Op::Add));
  Append(deep, O(Op::End));
  Evaluation e = engine::ifr::EvaluateExpression(deep, host);
  EXPECT_EQ(uint64_t(e.status), uint64_t(EFI_SUCCESS));
  EXPECT_EQ(e.value.number, kDepth);
  EXPECT_EQ(e.length, deep.size());
  // The memory the stack grew into must be back in the pool once the evaluation returns.
  EXPECT_TRUE(fake::Get().live.empty());
  // The same expression now cannot grow its stack and must end with an error, not with a partial
  // sum.
  fake::Get().fail_allocation_at = 0;
  EXPECT_EQ(uint64_t(engine::ifr::EvaluateExpression(deep, host).status), uint64_t(EFI_OUT_OF_RESOURCES));
  fake::TearDown();
}

TEST(IfrExpression, RulesRunOnTheirOwnBoundedStack) {
  FakeHost host;
  // A rule's expression is bare opcodes, without the opener and END of a condition.
  host.rules[1] = U8(7);
  // Without a bound on depth this would recurse for ever; the evaluation is expected to stop with
  // EFI_ABORTED.
  host.rules[2] = O(Op::RuleRef, {2});  // refers to itself
  host.questions[5] = 99;               // a question with the number of a rule is not a rule
  // The 1 waits on the outer stack while rule 1 yields 7 on its own, and ADD then joins them to 8.
  Bytes add = Condition({U8(1), O(Op::RuleRef, {1}), O(Op::Add)});
  Evaluation e = engine::ifr::EvaluateExpression(add, host);
  EXPECT_EQ(uint64_t(e.status), uint64_t(EFI_SUCCESS));
  EXPECT_EQ(e.value.number, 8u);  // the outer operand survived the rule's evaluation
  EXPECT_EQ(uint64_t(engine::ifr::EvaluateExpression(Condition({O(Op::RuleRef, {2})}), host).status),
            uint64_t(EFI_ABORTED));
  // Rule 5 is absent, so the host lends an empty span, which must become EFI_NOT_FOUND and not
  // fall back to the question's 99.
  EXPECT_EQ(uint64_t(engine::ifr::EvaluateExpression(Condition({O(Op::RuleRef, {5})}), host).status),
            uint64_t(EFI_NOT_FOUND));
}

}  // namespace
