#include "engine/core/hex.h"

#include <cstring>

#include "engine/core/pool.h"
#include "engine/core/text.h"

namespace engine {
namespace {

size_t CountDigits(const efi::Char16* text) {
  size_t n = 0;
  if (text)
    while (HexDigitValue(text[n]) >= 0) n++;
  return n;
}

constexpr char kUpper[] = "0123456789ABCDEF";
constexpr char kLower[] = "0123456789abcdef";

}  // namespace

int HexDigitValue(efi::Char16 c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

efi::Status DecodeHexNumber(uint8_t* buffer, size_t* size, const efi::Char16* text, size_t* digits) {
  if (!size) return EFI_INVALID_PARAMETER;
  size_t n = CountDigits(text);
  size_t needed = (n + 1) / 2;
  if (*size < needed || (needed && !buffer)) {
    *size = needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  if (needed) std::memset(buffer, 0, needed);
  for (size_t i = 0; i < n; i++) {
    size_t from_end = n - 1 - i;  // nibble index, 0 = lowest
    buffer[from_end / 2] |= uint8_t(HexDigitValue(text[i]) << (from_end % 2 ? 4 : 0));
  }
  *size = needed;
  if (digits) *digits = n;
  return EFI_SUCCESS;
}

efi::Status DecodeHexWords(uint8_t* buffer, size_t* size, const efi::Char16* text, size_t* digits) {
  if (!size) return EFI_INVALID_PARAMETER;
  size_t n = CountDigits(text);
  size_t needed = (n + 1) / 2;
  if (*size < needed || (needed && !buffer)) {
    *size = needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  if (needed) std::memset(buffer, 0, needed);
  for (size_t group = 0; group * 4 < n; group++) {
    uint16_t word = 0;
    for (size_t k = group * 4; k < n && k < group * 4 + 4; k++)
      word = uint16_t(word << 4 | HexDigitValue(text[k]));
    size_t at = group * 2;
    buffer[at] = uint8_t(word);
    if (at + 1 < needed) buffer[at + 1] = uint8_t(word >> 8);
  }
  *size = needed;
  if (digits) *digits = n;
  return EFI_SUCCESS;
}

efi::Status EncodeHexReversed(std::span<efi::Char16> text, size_t* length, const uint8_t* bytes,
                              size_t count) {
  size_t needed = count * 2 + 1;
  if (length) *length = needed;
  if (text.size() < needed) return EFI_BUFFER_TOO_SMALL;
  size_t at = 0;
  for (size_t i = count; i-- > 0;) {
    text[at++] = efi::Char16(kUpper[bytes[i] >> 4]);
    text[at++] = efi::Char16(kUpper[bytes[i] & 15]);
  }
  text[at] = 0;
  return EFI_SUCCESS;
}

efi::Status EncodeHexValue(efi::Char16** text, size_t* text_size, const uint8_t* bytes, size_t count) {
  constexpr size_t kLargestNumber = 8;
  if (!text) return EFI_INVALID_PARAMETER;
  if (count <= kLargestNumber) {
    size_t chars = count * 2 + 1;
    auto* out = static_cast<efi::Char16*>(PoolAlloc(chars * sizeof(efi::Char16)));
    if (!out) return EFI_OUT_OF_RESOURCES;
    size_t length = 0;
    efi::Ignore(EncodeHexReversed({out, chars}, &length, bytes, count));
    *text = out;
    if (text_size) *text_size = chars * sizeof(efi::Char16);
    return EFI_SUCCESS;
  }
  // Text: characters up to the terminator, never past the value's bytes.
  size_t characters = 0;
  while (characters < count / 2 && (bytes[2 * characters] | bytes[2 * characters + 1])) characters++;
  size_t chars = characters * 4 + 1;
  auto* out = static_cast<efi::Char16*>(PoolAlloc(chars * sizeof(efi::Char16)));
  if (!out) return EFI_OUT_OF_RESOURCES;
  for (size_t i = 0; i < characters; i++) {
    uint16_t c = uint16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
    for (int k = 0; k < 4; k++) out[i * 4 + k] = efi::Char16(kUpper[(c >> (12 - 4 * k)) & 15]);
  }
  out[chars - 1] = 0;
  *text = out;
  if (text_size) *text_size = chars * sizeof(efi::Char16);
  return EFI_SUCCESS;
}

efi::Status EncodeHexName(efi::Char16* text, size_t* size, const efi::Char16* name) {
  if (!size || !name) return EFI_INVALID_PARAMETER;
  size_t n = StrLen(name);
  size_t needed = n * 8 + sizeof(efi::Char16);
  if (*size < needed || !text) {
    *size = needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  for (size_t i = 0; i < n; i++)
    for (int k = 0; k < 4; k++) text[i * 4 + k] = efi::Char16(kLower[(name[i] >> (12 - 4 * k)) & 15]);
  text[n * 4] = 0;
  *size = needed;
  return EFI_SUCCESS;
}

efi::Status EncodeHexBytes(std::span<efi::Char16> text, const uint8_t* bytes, size_t count) {
  if (text.size() < count * 2 + 1) return EFI_BUFFER_TOO_SMALL;
  for (size_t i = 0; i < count; i++) {
    text[2 * i] = efi::Char16(kLower[bytes[i] >> 4]);
    text[2 * i + 1] = efi::Char16(kLower[bytes[i] & 15]);
  }
  text[count * 2] = 0;
  return EFI_SUCCESS;
}

}  // namespace engine
