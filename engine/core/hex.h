// Hex text conversions of HII configuration strings. Headers ("GUID=", "NAME=") are lower-case digits in
// memory order; values are upper-case digits of a number, last byte first.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/uefi/base.h"

namespace engine {

// The value of a hex digit of either case; -1 for any other character.
int HexDigitValue(efi::Char16 c);
// Reads hex digits up to the first other character into a little-endian number (the last digit is the
// lowest nibble). Needs (digits + 1) / 2 bytes: a smaller buffer gets the needed size and
// EFI_BUFFER_TOO_SMALL. No digits: size 0.
efi::Status DecodeHexNumber(uint8_t* buffer, size_t* size, const efi::Char16* text, size_t* digits);
// The same digit scan; each group of four digits (high nibble first) becomes one 16-bit character.
efi::Status DecodeHexWords(uint8_t* buffer, size_t* size, const efi::Char16* text, size_t* digits);
// The bytes as upper-case digits, last byte first, then a terminator; `length` counts the terminator.
// EFI_BUFFER_TOO_SMALL when the text does not hold them.
efi::Status EncodeHexReversed(std::span<efi::Char16> text, size_t* length, const uint8_t* bytes,
                              size_t count);
// A new pool text of a value: up to 8 bytes as a number (last byte first); a longer value as UCS-2 text,
// four digits per character, up to its terminator or the end of the bytes, whichever comes first.
efi::Status EncodeHexValue(efi::Char16** text, size_t* text_size, const uint8_t* bytes, size_t count);
// Four lower-case digits per character of a name; needs 8 bytes per character plus 2.
efi::Status EncodeHexName(efi::Char16* text, size_t* size, const efi::Char16* name);
// Two lower-case digits per byte, first byte first, then a terminator.
efi::Status EncodeHexBytes(std::span<efi::Char16> text, const uint8_t* bytes, size_t count);

}  // namespace engine
