// The setup core's formatted print. Format language (format and output alike are UCS-2 for FormatWide):
//   %%            a '%'
//   %[0][width|*][l]conversion
//   s  UCS-2 string      S, a  ASCII string, widened      c  one character
//   g  GUID (pointer), lower case     G  the same in upper case
//   r  EFI status: its name, else "Status Code(<hex>)"
//   d, i  signed decimal     x  lower-case hex     X  upper-case hex
// Without 'l' a number is 32 bits (sign-extended for decimal), with 'l' 64 bits. Any other character after
// '%' is written as it stands. A '%' at the end of the format ends the output.
// Sizes count characters including the terminator; size 0 means no limit.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "platform/uefi/base.h"

namespace engine {

int FormatWide(efi::Char16* out, const efi::Char16* format, ...);
int FormatWideSized(efi::Char16* out, size_t size, const efi::Char16* format, ...);
int FormatWideList(efi::Char16* out, size_t size, const efi::Char16* format, va_list arguments);
// A new pool text that holds the whole output, however long; use it where arguments come from outside.
efi::Char16* FormatWideAlloc(const efi::Char16* format, ...);

// The debug log's ASCII print, in the platform's print language: 's' and 'S' are UCS-2 strings and 'a' is
// ASCII, 'r' prints a status as words ("Not Found"), and 'u' (unsigned decimal) and 'p' (pointer) exist.
int FormatAsciiList(char* out, size_t size, const char* format, va_list arguments);

// Digits of a value, least significant first, lower case, with '-' last for a negative decimal; returns a
// pointer to the last character written. The buffer holds at least 66 characters.
char* FormatRadix(int64_t value, char* digits, unsigned radix, bool is_64bit);
// A field width of the formatted print: skips blanks and tabs, reads an optional sign and decimal digits;
// saturates at the 32-bit limits. `end` gets the first character after it.
template <class CharT>
int32_t ParseFormatWidth(const CharT* text, const CharT** end) {
  while (text && (*text == CharT(' ') || *text == CharT('\t'))) text++;
  bool negative = false;
  if (text && (*text == CharT('-') || *text == CharT('+'))) negative = *text++ == CharT('-');
  int64_t value = 0;
  while (text && *text >= CharT('0') && *text <= CharT('9')) {
    value = value * 10 + (*text++ - CharT('0'));
    if (value > int64_t(INT32_MAX) + 1) value = int64_t(INT32_MAX) + 1;
  }
  if (end) *end = text;
  if (negative) return value > INT32_MAX ? INT32_MIN : int32_t(-value);
  return value > INT32_MAX ? INT32_MAX : int32_t(value);
}

// "EFI_SUCCESS", "EFI_NOT_FOUND", "EFI_WARN_STALE_DATA" ...; null for a value without a name.
const char* StatusCodeName(efi::Status status);
// The same status in words, as the debug log prints it: "Success", "Not Found" ...
const char* StatusCodeText(efi::Status status);

}  // namespace engine
