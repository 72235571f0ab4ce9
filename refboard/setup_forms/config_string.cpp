#include "refboard/setup_forms/config_string.h"

#include <cstring>

namespace board_forms {
namespace {

constexpr char16_t kHexDigits[] = u"0123456789abcdef";
constexpr size_t kGuidHexChars = 32;
constexpr size_t kNameCharHexDigits = 4;

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Compares `prefix` with the start of `text` (of `length` characters); on a match moves past it.
bool Skip(const char16_t*& text, size_t& length, const char16_t* prefix) {
  size_t n = 0;
  while (prefix[n]) n++;
  if (n > length) return false;
  for (size_t i = 0; i < n; i++)
    if (text[i] != prefix[i]) return false;
  text += n;
  length -= n;
  return true;
}

// Reads `count` hex digits as a number; false when any is not a hex digit.
bool ReadHex(const char16_t*& text, size_t& length, size_t count, uint32_t& value) {
  if (count > length) return false;
  value = 0;
  for (size_t i = 0; i < count; i++) {
    int digit = HexValue(text[i]);
    if (digit < 0) return false;
    value = value << 4 | uint32_t(digit);
  }
  text += count;
  length -= count;
  return true;
}

}  // namespace

bool ConfigText::Put(char16_t c) {
  if (!ok_ || length_ + 1 >= kCapacity) return ok_ = false;
  text_[length_++] = c;
  text_[length_] = 0;
  return true;
}

bool ConfigText::Append(const char16_t* text) {
  for (; *text; text++) Put(*text);
  return ok_;
}

bool ConfigText::AppendHexBytes(std::span<const uint8_t> bytes) {
  for (uint8_t b : bytes) {
    Put(kHexDigits[b >> 4]);
    Put(kHexDigits[b & 0xF]);
  }
  return ok_;
}

bool ConfigText::AppendHexNumber(uint64_t value) {
  int shift = 60;
  while (shift > 0 && (value >> shift) == 0) shift -= 4;
  for (; shift >= 0; shift -= 4) Put(kHexDigits[(value >> shift) & 0xF]);
  return ok_;
}

bool ConfigText::AppendName(const char16_t* name) {
  for (; *name; name++)
    for (int shift = 12; shift >= 0; shift -= 4) Put(kHexDigits[(*name >> shift) & 0xF]);
  return ok_;
}

bool AppendConfigHeader(ConfigText& out, const efi::Guid& guid, const char16_t* name,
                        std::span<const uint8_t> device_path) {
  uint8_t guid_bytes[sizeof(efi::Guid)];
  std::memcpy(guid_bytes, &guid, sizeof guid_bytes);
  out.Append(u"GUID=");
  out.AppendHexBytes(guid_bytes);
  out.Append(u"&NAME=");
  out.AppendName(name);
  out.Append(u"&PATH=");
  return out.AppendHexBytes(device_path);
}

size_t BoundedLength(const char16_t* text) {
  if (!text) return 0;
  size_t n = 0;
  while (n <= kMaxConfigChars && text[n]) n++;
  return n;
}

bool ConfigHeaderMatches(const char16_t* config, const efi::Guid& guid, const char16_t* name) {
  size_t length = BoundedLength(config);
  if (!config || length > kMaxConfigChars) return false;
  const char16_t* at = config;
  uint8_t want[sizeof(efi::Guid)];
  std::memcpy(want, &guid, sizeof want);
  if (!Skip(at, length, u"GUID=")) return false;
  for (uint8_t byte : want) {
    uint32_t value;
    if (!ReadHex(at, length, 2, value) || value != byte) return false;
  }
  static_assert(sizeof(efi::Guid) * 2 == kGuidHexChars);
  if (!Skip(at, length, u"&NAME=")) return false;
  for (const char16_t* c = name; *c; c++) {
    uint32_t value;
    if (!ReadHex(at, length, kNameCharHexDigits, value) || value != *c) return false;
  }
  // The name must end here: "Setup" is not "SetupAction".
  return length == 0 || *at == u'&';
}

bool HasBlockElements(const char16_t* config) {
  size_t length = BoundedLength(config);
  if (!config || length > kMaxConfigChars) return false;
  constexpr char16_t kOffset[] = u"&OFFSET=";
  constexpr size_t kOffsetChars = sizeof kOffset / sizeof kOffset[0] - 1;
  for (size_t i = 0; i + kOffsetChars <= length; i++)
    if (std::memcmp(config + i, kOffset, kOffsetChars * sizeof(char16_t)) == 0) return true;
  return false;
}

}  // namespace board_forms
