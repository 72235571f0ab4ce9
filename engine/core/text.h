// UCS-2 and ASCII string helpers of the setup core. Texts are zero-terminated; copies are pool buffers that
// belong to the caller.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/uefi/base.h"

namespace engine {

using efi::Char16;

size_t StrLen(const Char16* text);  // 0 for null
size_t AsciiLen(const char* text);
int StrCmp(const Char16* a, const Char16* b);
void AppendString(Char16* destination, const Char16* source);
// Compares at most n characters: 0 when equal within n, else the difference of the first unequal ones.
int CompareStringN(const Char16* a, const Char16* b, size_t n);
// The first occurrence of the pattern, or null; an empty pattern matches at the start.
const Char16* FindSubString(const Char16* text, const Char16* pattern);

Char16* DuplicateString(const Char16* text);
char* DuplicateAsciiString(const char* text);
Char16* AsciiToWide(const char* text);
char* WideToAscii(const Char16* text);  // keeps the low byte of each character

// A pool copy of `size` bytes of entered text on which the entered-text conversion hook has run; the text
// itself when it is empty; null when out of memory.
Char16* CopyAndConvertInput(Char16* text, size_t size);

// An ANSI colour escape at the start of a text: ESC '[' n;n;n 'm'. Returns the position of the final 'm'
// (2 for ESC '[' 'm'), or 0 when none closes it within the first ten characters. A field without digits
// leaves the caller's value as it stands (callers preset 255 or carry the previous escape's values).
inline constexpr Char16 kEscape = 0x1B;
inline constexpr uint8_t kNoColorValue = 255;
size_t ParseColorEscape(const Char16* text, uint8_t* first, uint8_t* second, uint8_t* last);

}  // namespace engine
