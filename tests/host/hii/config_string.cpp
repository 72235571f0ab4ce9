#include "tests/host/hii/config_string.h"

#include <algorithm>
#include <cstring>

namespace host::hii {
namespace {

constexpr std::u16string_view kGuidKey = u"GUID=";
constexpr std::u16string_view kNameKey = u"&NAME=";
constexpr std::u16string_view kPathKey = u"&PATH=";
constexpr std::u16string_view kOffsetKey = u"OFFSET=";
constexpr std::u16string_view kWidthKey = u"WIDTH=";
constexpr std::u16string_view kValueKey = u"VALUE=";
constexpr std::u16string_view kAltConfigKey = u"&ALTCFG=";
constexpr std::u16string_view kNextConfig = u"&GUID=";
constexpr size_t kGuidDigits = 2 * sizeof(efi::Guid);
constexpr size_t kNameCharDigits = 4;
constexpr size_t kAltIdDigits = 4;
constexpr size_t kMaxNumberDigits = 16;  // a 64-bit OFFSET or WIDTH
constexpr char16_t kHexDigits[] = u"0123456789abcdef";

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// The hex digits at `pos`: how many there are.
size_t CountHex(std::u16string_view text, size_t pos) {
  size_t n = 0;
  while (pos + n < text.size() && HexValue(text[pos + n]) >= 0) n++;
  return n;
}

// Hex digits as bytes in string order ("0a1b" -> 0a 1b).
std::vector<uint8_t> DecodeBytes(std::u16string_view digits) {
  std::vector<uint8_t> bytes(digits.size() / 2);
  for (size_t i = 0; i < bytes.size(); i++)
    bytes[i] = uint8_t(HexValue(digits[2 * i]) << 4 | HexValue(digits[2 * i + 1]));
  return bytes;
}

uint64_t DecodeNumber(std::u16string_view digits) {
  uint64_t v = 0;
  for (char16_t c : digits) v = v << 4 | uint64_t(HexValue(c));
  return v;
}

// True when `pos` ends a name/value pair: the end of the text or the '&' of the next pair.
bool PairEnds(std::u16string_view text, size_t pos) { return pos == text.size() || text[pos] == u'&'; }

// The '&' that opens the pair at `key` (or 0 for the first pair of the text).
size_t PairStart(size_t key) { return key == 0 ? 0 : key - 1; }

// One "[&]KEY=<hex number>" pair of a block element.
struct NumberPair {
  uint64_t value = 0;
  size_t digits_at = 0, digits = 0;
};

// Reads "KEY=<hex>" at `*pos` (which is past the '&'); the number must end the pair.
bool ReadNumberPair(std::u16string_view text, size_t* pos, std::u16string_view key, size_t max_digits,
                    NumberPair* pair) {
  if (!StartsWith(text, *pos, key)) return false;
  size_t at = *pos + key.size();
  size_t n = CountHex(text, at);
  if (n == 0 || n > max_digits || !PairEnds(text, at + n)) return false;
  pair->digits_at = at;
  pair->digits = n;
  if (max_digits <= kMaxNumberDigits) pair->value = DecodeNumber(text.substr(at, n));
  *pos = at + n;
  return true;
}

// One OFFSET/WIDTH[/VALUE] element.
struct Element {
  size_t begin = 0;  // its first character (the '&' when it has one)
  uint64_t offset = 0, width = 0;
  NumberPair value;
};

// Reads an element at `*pos`. `leading_amp`: whether it must start with '&'. On failure `*fault` is set.
bool ReadElement(std::u16string_view text, size_t* pos, bool leading_amp, bool with_value, Element* element,
                 size_t* fault) {
  element->begin = *pos;
  size_t p = *pos;
  *fault = p;
  if (leading_amp) {
    if (p >= text.size() || text[p] != u'&') return false;
    p++;
  }
  NumberPair number;
  if (!ReadNumberPair(text, &p, kOffsetKey, kMaxNumberDigits, &number)) return false;
  element->offset = number.value;
  // An element cut short fails as a whole.
  *fault = p < text.size() ? p : element->begin;
  if (p >= text.size()) return false;
  p++;
  if (!ReadNumberPair(text, &p, kWidthKey, kMaxNumberDigits, &number) || number.value == 0) return false;
  element->width = number.value;
  if (element->offset > UINT64_MAX - element->width) return false;
  if (with_value) {
    *fault = p < text.size() ? p : element->begin;
    if (p >= text.size()) return false;
    p++;
    // A VALUE holds at most the width's bytes; fewer digits are a smaller number.
    size_t max_digits = element->width > SIZE_MAX / 2 ? SIZE_MAX : size_t(element->width) * 2;
    if (!ReadNumberPair(text, &p, kValueKey, max_digits, &element->value)) return false;
  }
  *pos = p;
  return true;
}

}  // namespace

bool StartsWith(std::u16string_view text, size_t at, std::u16string_view prefix) {
  return at <= text.size() && text.substr(at).starts_with(prefix);
}

std::u16string HexBytes(std::span<const uint8_t> bytes) {
  std::u16string out;
  out.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    out += kHexDigits[b >> 4];
    out += kHexDigits[b & 0xF];
  }
  return out;
}

bool ParseConfigHeader(std::u16string_view text, size_t at, ConfigHeader* header, size_t* fault) {
  *fault = PairStart(at);
  if (!StartsWith(text, at, kGuidKey)) return false;
  size_t p = at + kGuidKey.size();
  if (CountHex(text, p) != kGuidDigits || !StartsWith(text, p + kGuidDigits, kNameKey)) return false;
  std::vector<uint8_t> guid = DecodeBytes(text.substr(p, kGuidDigits));
  std::memcpy(&header->guid, guid.data(), sizeof header->guid);
  p += kGuidDigits;

  *fault = p;
  p += kNameKey.size();
  size_t n = CountHex(text, p);
  if (n % kNameCharDigits != 0 || !StartsWith(text, p + n, kPathKey)) return false;
  header->name.clear();
  for (size_t i = 0; i < n; i += kNameCharDigits)
    header->name += char16_t(DecodeNumber(text.substr(p + i, kNameCharDigits)));
  p += n;

  *fault = p;
  p += kPathKey.size();
  n = CountHex(text, p);
  if (n % 2 != 0 || !PairEnds(text, p + n)) return false;
  header->path = DecodeBytes(text.substr(p, n));
  header->end = p + n;
  return true;
}

std::u16string FormatConfigHeader(const efi::Guid& guid, std::u16string_view name,
                                  std::span<const uint8_t> path) {
  uint8_t guid_bytes[sizeof guid];
  std::memcpy(guid_bytes, &guid, sizeof guid);
  std::u16string out(kGuidKey);
  out += HexBytes(guid_bytes);
  out += kNameKey;
  for (char16_t c : name)
    for (int shift = 12; shift >= 0; shift -= 4) out += kHexDigits[(c >> shift) & 0xF];
  out += kPathKey;
  out += HexBytes(path);
  return out;
}

std::vector<ConfigSpan> SplitConfigs(std::u16string_view text) {
  std::vector<ConfigSpan> spans;
  if (!StartsWith(text, 0, kGuidKey)) return spans;
  size_t begin = 0;
  while (true) {
    size_t next = text.find(kNextConfig, begin + kGuidKey.size());
    if (next == std::u16string_view::npos) {
      spans.push_back({begin, text.size()});
      return spans;
    }
    spans.push_back({begin, next});
    begin = next + 1;
  }
}

efi::Status BlockToConfig(std::u16string_view request, std::span<const uint8_t> block, std::u16string* config,
                          size_t* progress) {
  std::u16string out;
  size_t pos = 0;
  *progress = 0;
  if (StartsWith(request, 0, kGuidKey)) {
    ConfigHeader header;
    if (!ParseConfigHeader(request, 0, &header, progress)) return EFI_INVALID_PARAMETER;
    pos = header.end;
    out.append(request.substr(0, pos));
  }
  while (pos < request.size()) {
    Element element;
    if (!ReadElement(request, &pos, pos != 0, false, &element, progress)) return EFI_INVALID_PARAMETER;
    if (element.offset > block.size() || element.width > block.size() - element.offset) {
      *progress = element.begin;
      return EFI_DEVICE_ERROR;
    }
    out.append(request.substr(element.begin, pos - element.begin));
    out += u'&';
    out += kValueKey;
    for (uint64_t i = element.width; i-- > 0;) {
      uint8_t b = block[element.offset + i];
      out += kHexDigits[b >> 4];
      out += kHexDigits[b & 0xF];
    }
  }
  *progress = request.size();
  *config = std::move(out);
  return EFI_SUCCESS;
}

efi::Status ConfigToBlock(std::u16string_view response, uint8_t* block, uint64_t* size, size_t* progress) {
  *progress = 0;
  if (block == nullptr && *size != 0) return EFI_INVALID_PARAMETER;
  size_t pos = 0;
  if (StartsWith(response, 0, kGuidKey)) {
    ConfigHeader header;
    if (!ParseConfigHeader(response, 0, &header, progress)) return EFI_INVALID_PARAMETER;
    pos = header.end;
  }
  // Everything is checked before a byte is written. Alternate configurations are not ours to apply.
  std::vector<Element> elements;
  uint64_t needed = 0;
  while (pos < response.size() && !StartsWith(response, pos, kAltConfigKey)) {
    Element element;
    if (!ReadElement(response, &pos, pos != 0, true, &element, progress)) return EFI_INVALID_PARAMETER;
    needed = std::max(needed, element.offset + element.width);
    elements.push_back(element);
  }
  if (needed > *size) {
    *progress = 0;
    *size = needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  for (const Element& e : elements) {
    if (!block) return EFI_INVALID_PARAMETER;
    std::memset(block + e.offset, 0, e.width);
    // The last two digits are the byte at OFFSET; a leading odd digit is a high byte's low nibble.
    size_t digits = e.value.digits;
    for (uint64_t i = 0; i < e.width && digits > 0; i++) {
      size_t low = e.value.digits_at + digits - 1;
      uint8_t b = uint8_t(HexValue(response[low]));
      if (digits >= 2) b |= uint8_t(HexValue(response[low - 1]) << 4);
      block[e.offset + i] = b;
      digits = digits >= 2 ? digits - 2 : 0;
    }
  }
  if (needed > 0) *size = needed - 1;
  *progress = response.size();
  return EFI_SUCCESS;
}

efi::Status GetAltConfig(std::u16string_view configuration, const efi::Guid* guid, const char16_t* name,
                         std::span<const uint8_t> path, bool match_path, const char16_t* alt_id,
                         std::u16string* result) {
  std::optional<uint64_t> wanted_alt;
  if (alt_id) {
    std::u16string_view id(alt_id);
    if (id.empty() || id.size() > kAltIdDigits || CountHex(id, 0) != id.size()) return EFI_INVALID_PARAMETER;
    wanted_alt = DecodeNumber(id);
  }
  for (ConfigSpan span : SplitConfigs(configuration)) {
    std::u16string_view section = configuration.substr(0, span.end);
    ConfigHeader header;
    size_t fault;
    if (!ParseConfigHeader(section, span.begin, &header, &fault)) return EFI_INVALID_PARAMETER;
    size_t body = header.end;
    std::optional<uint64_t> section_alt;
    if (StartsWith(section, body, kAltConfigKey)) {
      size_t at = body + kAltConfigKey.size();
      if (CountHex(section, at) != kAltIdDigits || !PairEnds(section, at + kAltIdDigits))
        return EFI_INVALID_PARAMETER;
      section_alt = DecodeNumber(section.substr(at, kAltIdDigits));
      body = at + kAltIdDigits;
    }
    if (guid && !(header.guid == *guid)) continue;
    if (name && header.name != name) continue;
    if (match_path && !std::equal(header.path.begin(), header.path.end(), path.begin(), path.end())) continue;
    if (section_alt != wanted_alt) continue;
    *result = std::u16string(section.substr(span.begin, header.end - span.begin));
    *result += section.substr(body);
    return EFI_SUCCESS;
  }
  return EFI_NOT_FOUND;
}

}  // namespace host::hii
