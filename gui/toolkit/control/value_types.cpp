#include "gui/toolkit/control/value_types.h"

#include <algorithm>
#include <cstdio>

#include "platform/byte_reader.h"

namespace gui {

namespace {

// Where the fields of a UEFI time record lie.
constexpr size_t kYear = 0, kMonth = 2, kDay = 3, kHour = 4, kMinute = 5, kSecond = 6, kTimeSize = 16;
constexpr uint32_t kDecimal = 10, kHex = 16;

std::u16string Widen(const char* text) {
  std::u16string out;
  for (; *text; text++) out.push_back(char16_t(uint8_t(*text)));
  return out;
}

std::u16string Unsigned(uint64_t v, uint32_t base) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  std::u16string out;
  do {
    out.push_back(kDigits[v % base]);
    v /= base;
  } while (v);
  std::reverse(out.begin(), out.end());
  return out;
}

std::optional<std::u16string> FormatTime(std::span<const uint8_t> value, bool seconds) {
  platform::ByteReader r(value);
  if (!r.Fits(0, kTimeSize)) return std::nullopt;
  char text[16];
  if (seconds)
    std::snprintf(text, sizeof(text), "%02d:%02d:%02d", r.PeekAt<uint8_t>(kHour), r.PeekAt<uint8_t>(kMinute),
                  r.PeekAt<uint8_t>(kSecond));
  else
    std::snprintf(text, sizeof(text), "%02d:%02d", r.PeekAt<uint8_t>(kHour), r.PeekAt<uint8_t>(kMinute));
  return Widen(text);
}

// A UCS-2 string from a value buffer, up to its terminator or the buffer's end.
std::u16string ReadString(std::span<const uint8_t> value) {
  platform::ByteReader r(value);
  std::u16string out;
  while (r.remaining() >= 2) {
    char16_t c = r.U16();
    if (c == 0) break;
    out.push_back(c);
  }
  return out;
}

}  // namespace

bool IsInteger(ValueType type) {
  uint32_t t = uint32_t(type);
  return (t >= 101 && t <= 104) || (t >= 110 && t <= 113);
}

std::optional<int64_t> ReadIntegerValue(std::span<const uint8_t> value, ValueType type) {
  platform::ByteReader r(value);
  int64_t v = 0;
  switch (type) {
    case ValueType::U8:
      v = r.U8();
      break;
    case ValueType::U16:
      v = r.U16();
      break;
    case ValueType::U32:
      v = r.U32();
      break;
    case ValueType::U64:
      v = int64_t(r.U64());
      break;
    case ValueType::S8:
      v = r.Read<int8_t>();
      break;
    case ValueType::S16:
      v = r.Read<int16_t>();
      break;
    case ValueType::S32:
      v = r.Read<int32_t>();
      break;
    case ValueType::S64:
      v = r.Read<int64_t>();
      break;
    default:
      return std::nullopt;
  }
  if (!r.ok()) return std::nullopt;
  return v;
}

std::u16string SignedToDecimal(int64_t value) {
  uint64_t magnitude = value < 0 ? 0 - uint64_t(value) : uint64_t(value);
  std::u16string out = Unsigned(magnitude, kDecimal);
  return value < 0 ? u"-" + out : out;
}

std::optional<std::u16string> FormatValue(std::span<const uint8_t> value, ValueType type,
                                          DisplayFlag display) {
  if (IsInteger(type)) {
    std::optional<int64_t> v = ReadIntegerValue(value, type);
    if (!v) return std::nullopt;
    switch (display) {
      case DisplayFlag::Signed:
        return SignedToDecimal(*v);
      case DisplayFlag::Unsigned:
        return Unsigned(uint64_t(*v), kDecimal);
      case DisplayFlag::Hexadecimal:
        return Unsigned(uint64_t(*v), kHex);
    }
    return std::u16string();
  }
  platform::ByteReader r(value);
  switch (type) {
    case ValueType::Text:
    case ValueType::OneOfText:
    case ValueType::Password:
    case ValueType::String:
      return ReadString(value);
    case ValueType::Boolean:
      if (value.empty()) return std::nullopt;
      return std::u16string(value[0] ? u"1" : u"0");
    case ValueType::Date: {
      if (!r.Fits(0, kTimeSize)) return std::nullopt;
      char text[16];
      std::snprintf(text, sizeof(text), "%02d/%02d/%04d", r.PeekAt<uint8_t>(kMonth), r.PeekAt<uint8_t>(kDay),
                    r.PeekAt<uint16_t>(kYear));
      return Widen(text);
    }
    case ValueType::Time:
      return FormatTime(value, true);
    case ValueType::ShortTime:
      return FormatTime(value, false);
    default:
      return std::nullopt;
  }
}

std::optional<uint64_t> ParseHexValue(std::u16string_view text) {
  uint64_t v = 0;
  for (char16_t c : text) {
    uint32_t digit;
    if (c >= u'0' && c <= u'9')
      digit = c - u'0';
    else if (c >= u'A' && c <= u'F')
      digit = c - u'A' + 10;
    else if (c >= u'a' && c <= u'f')
      digit = c - u'a' + 10;
    else
      return std::nullopt;
    if (v > (UINT64_MAX - digit) / kHex) return std::nullopt;  // more than 64 bits
    v = v * kHex + digit;
  }
  return v;
}

std::optional<std::vector<uint8_t>> ParseValue(std::u16string_view text, ValueType type,
                                               DisplayFlag display) {
  if (IsInteger(type)) {
    std::optional<uint64_t> hex = ParseHexValue(text);
    uint64_t v = 0;
    if (display == DisplayFlag::Hexadecimal) {
      if (!hex) return std::nullopt;
      v = *hex;
    } else {
      size_t i = 0;
      while (i < text.size() && text[i] == u' ') i++;
      bool negative = i < text.size() && text[i] == u'-';
      if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) i++;
      // A number past 64 bits, or a negative one below -2^63, has no value: neither cut to the largest
      // nor wrapped around into the range.
      uint64_t largest = negative ? uint64_t(INT64_MAX) + 1 : UINT64_MAX;
      for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; i++) {
        uint64_t digit = text[i] - u'0';
        if (v > (largest - digit) / kDecimal) return std::nullopt;
        v = v * kDecimal + digit;
      }
      if (negative) v = 0 - v;
    }
    std::vector<uint8_t> out(sizeof(v));
    for (size_t k = 0; k < sizeof(v); k++) out[k] = uint8_t(v >> (8 * k));
    return out;
  }
  if (type == ValueType::Text || type == ValueType::OneOfText || type == ValueType::Password) {
    std::vector<uint8_t> out;
    for (char16_t c : text) out.insert(out.end(), {uint8_t(c), uint8_t(c >> 8)});
    out.insert(out.end(), {0, 0});
    return out;
  }
  return std::nullopt;
}

int16_t CountValueDigits(std::span<const uint8_t> value, DisplayFlag display, ValueType type) {
  std::optional<int64_t> v = ReadIntegerValue(value, type);
  if (!v || *v == 0) return 0;
  switch (display) {
    case DisplayFlag::Signed:
      return int16_t(SignedToDecimal(*v).size());
    case DisplayFlag::Unsigned:
      return int16_t(Unsigned(uint64_t(*v), kDecimal).size());
    case DisplayFlag::Hexadecimal:
      return int16_t(Unsigned(uint64_t(*v), kHex).size());
  }
  return 0;
}

}  // namespace gui
