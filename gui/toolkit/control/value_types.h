// The values controls are bound to: how each value type lies in memory and reads as text, and the
// constraints that come with each value kind. Values are byte buffers, read through the bounded reader.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gui {

enum class ValueType : uint32_t {
  U8 = 101,
  U16 = 102,
  U32 = 103,
  U64 = 104,
  Text = 105,
  OneOfText = 106,
  Boolean = 107,
  Date = 108,
  Time = 109,
  S8 = 110,
  S16 = 111,
  S32 = 112,
  S64 = 113,
  Password = 114,
  String = 115,
  ShortTime = 116,
};

enum class ValueKind : uint32_t {
  TextLength = 201,
  OneOf = 202,
  Option = 203,
  S8Range = 204,
  S16Range = 205,
  S32Range = 206,
  S64Range = 207,
  U8Range = 208,
  U16Range = 209,
  U32Range = 210,
  U64Range = 211,
};

// How a number is written.
enum class DisplayFlag : uint8_t { Signed = 0, Unsigned = 16, Hexadecimal = 32 };

// The constraints of a value kind: lengths for texts, a range and step for numbers, options for a one-of.
struct OneOfOption {
  std::u16string text;
};
struct Constraints {
  ValueKind kind = ValueKind::TextLength;
  uint16_t min_length = 0, max_length = 0;
  int64_t min = 0;
  uint64_t max = 0, step = 0;
  DisplayFlag display = DisplayFlag::Signed;
  std::vector<OneOfOption> options;
  std::optional<std::u16string> fixed_text;
};

bool IsInteger(ValueType type);
// The value as a 64-bit integer: unsigned types zero-extended, signed ones sign-extended; empty for other
// types or a buffer too short for the type.
std::optional<int64_t> ReadIntegerValue(std::span<const uint8_t> value, ValueType type);
// The value's text, or nothing for a type without a text form or a value too short for its type.
std::optional<std::u16string> FormatValue(std::span<const uint8_t> value, ValueType type,
                                          DisplayFlag display);
std::u16string SignedToDecimal(int64_t value);
// A new value from a text: integers as a 64-bit value (little-endian bytes), texts as UCS-2 with the
// terminator; nothing for types that do not parse, nor for a number that does not fit 64 bits.
std::optional<std::vector<uint8_t>> ParseValue(std::u16string_view text, ValueType type, DisplayFlag display);
std::optional<uint64_t> ParseHexValue(std::u16string_view text);
int16_t CountValueDigits(std::span<const uint8_t> value, DisplayFlag display, ValueType type);

}  // namespace gui
