// How a password question's text is kept and checked. The setup's own password record ("OrlZulSetup") keeps
// in each 40-byte field a salted one-way hash of the case-folded password, never the password: a marker, the
// hash's round count, a 16-byte salt and 21 bytes of PBKDF2-HMAC-SHA256. The drives' record keeps the
// entered-text conversion (hook 20); any other driver's question keeps its text as typed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/uefi/base.h"

namespace engine {

namespace password_field {
inline constexpr size_t kSize = 40, kMarkerSize = 2, kRoundsAt = 2, kSaltAt = 3, kSaltSize = 16,
                        kHashAt = kSaltAt + kSaltSize, kHashSize = kSize - kHashAt;
inline constexpr uint8_t kMarker[kMarkerSize] = {0x50, 0x01};
// 2^13 rounds: a fraction of a second per check on the slowest machine the setup runs on.
inline constexpr uint8_t kRoundsLog2 = 13, kFewestRoundsLog2 = 10, kMostRoundsLog2 = 20;
inline constexpr size_t kPasswordChars = 20;
}  // namespace password_field

// What a sealed field holds: nothing (all zero), a hash, or bytes that are neither (written by something
// other than this setup, or damaged), which no password matches.
enum class PasswordFieldState { Empty, Sealed, Invalid };
PasswordFieldState ExaminePasswordField(std::span<const uint8_t> field);

// PBKDF2 with HMAC-SHA256 (RFC 8018), the hash of the sealed fields.
void Pbkdf2HmacSha256(std::span<const uint8_t> password, std::span<const uint8_t> salt, uint32_t rounds,
                      std::span<uint8_t> out);

// Seals a text (up to its terminator, at most 20 characters, letters a-z folded to A-Z) with a fresh salt
// into the first 40 bytes of `field`; an empty text gives an all-zero field. False, with the field zeroed,
// when the field is shorter than 40 bytes.
bool SealPasswordField(const efi::Char16* text, size_t chars, std::span<uint8_t> field);
// Whether a typed text (case-folded the same way) is the one sealed in the field.
bool SealedPasswordMatches(std::span<const uint8_t> field, const efi::Char16* typed, size_t chars);

// The stored form of a password question's text for the question's variable: `out` (the question's storage
// width) receives it, zero-padded. False when it cannot be made (out stays zero).
bool MakeStoredPassword(uint32_t variable_id, const efi::Char16* text, size_t chars, std::span<uint8_t> out);
// Whether a typed text matches what the question's variable stores.
bool StoredPasswordMatches(uint32_t variable_id, std::span<const uint8_t> stored, const efi::Char16* typed,
                           size_t chars);
// Whether what the question's variable stores is a password (a field that fails its check is none).
bool StoredPasswordIsSet(uint32_t variable_id, std::span<const uint8_t> stored);

// At start-up, before the cache is filled: the password record is kept where only the firmware reaches it
// (a stored record with the runtime attribute is written again without it), and a field that fails its
// check is cleared, so that bytes this setup never wrote cannot stand for a password nobody knows.
void SecurePasswordRecord();

}  // namespace engine
