// Small text routines beside the edit popup: the conversion applied to an entered password before it is
// stored or compared (hook 20's default member), upper-casing ASCII letters, and removing colour escapes.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/uefi/base.h"

namespace textui {

// The multiplier is a build setting; storing and comparing must use the same one, or no stored password
// matches. The conversion is reversible: it hides a password from a casual look, it is not a hash.
// Defined where the setting is seen, so that other components may include this header.
extern const uint16_t kPasswordScrambleMultiplier;

// For the size / 2 characters: a-z become A-Z, then character j (from 1) is XORed with j x the multiplier.
void ScramblePassword(efi::Char16* buffer, size_t size_in_bytes);
// Hook 20's member form: (buffer, size in bytes).
uint64_t ScramblePasswordMember(void* buffer, uint64_t size_in_bytes);
void UpcaseAsciiLetters(efi::Char16* buffer, size_t count);
// A pool copy without colour escapes (ESC "[" or the spelled-out "\x1b[", up to and including the next
// "m"); null for null or when out of memory.
efi::Char16* StripColorEscapes(const efi::Char16* text);

}  // namespace textui
