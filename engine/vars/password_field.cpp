/*
 * Turns a typed password into the bytes its variable stores, and checks typed text against such
 * bytes. The variable id picks one of three forms: a salted PBKDF2 field for the setup's record,
 * the converted text for the other password variables, plain text for the rest. Sealing and
 * matching both go through the same folding and hashing, so a change to either step makes fields
 * already stored stop matching. The start-up pass uses the same field check as matching, and
 * clears what that check rejects.
 */
#include "engine/vars/password_field.h"

#include <sodium.h>

#include <cstring>

#include "engine/core/debug_print.h"
#include "engine/core/nvram.h"
#include "engine/core/pool.h"
#include "engine/core/text.h"
#include "engine/data/setup_data.h"
#include "engine/vars/cache.h"
#include "platform/system.h"
#include "platform/uefi/rng.h"
#include "platform/variable_write.h"

namespace engine {
namespace {

using namespace password_field;

constexpr size_t kBlockIndexSize = 4;
constexpr size_t kRecordFields = 2;

// sodium_memzero is not optimised away, as a plain memset on a buffer about to die may be.
void Wipe(void* bytes, size_t size) { sodium_memzero(bytes, size); }

// The text as the hash takes it: its UCS-2 characters up to the terminator, little-endian, a-z folded.
size_t FoldedBytes(const efi::Char16* text, size_t chars, uint8_t (&out)[kPasswordChars * 2]) {
  size_t n = 0;
  // A null text gives no bytes. "Ab1" gives 41 00 42 00 31 00 and the result 6; characters outside
  // a-z pass unchanged.
  for (; text && n < chars && n < kPasswordChars && text[n]; n++) {
    efi::Char16 c = text[n] >= u'a' && text[n] <= u'z' ? efi::Char16(text[n] - u'a' + u'A') : text[n];
    out[2 * n] = uint8_t(c);
    out[2 * n + 1] = uint8_t(c >> 8);
  }
  return 2 * n;
}

// A salt need only differ from every other one: the platform's random source where it has one, stirred
// with the clock and the monotonic count, which differ at every call.
void FreshSalt(uint8_t (&salt)[kSaltSize]) {
  // Goes into the hash as well, so two salts of one run differ even when the clock and the
  // monotonic count give nothing.
  static uint64_t calls = 0;
  crypto_hash_sha256_state mix;
  crypto_hash_sha256_init(&mix);
  uint8_t random[crypto_hash_sha256_BYTES] = {};
  if (auto* rng = platform::LocateProtocol<efi::RngProtocol>(efi::kRngProtocolGuid))
    efi::Ignore(rng->GetRng(rng, nullptr, sizeof(random), random));
  crypto_hash_sha256_update(&mix, random, sizeof(random));
  uint64_t count = 0;
  efi::Ignore(platform::Boot().GetNextMonotonicCount(&count));
  efi::Time now{};
  efi::Ignore(platform::Runtime().GetTime(&now, nullptr));
  calls++;
  crypto_hash_sha256_update(&mix, reinterpret_cast<const uint8_t*>(&count), sizeof(count));
  crypto_hash_sha256_update(&mix, reinterpret_cast<const uint8_t*>(&now), sizeof(now));
  crypto_hash_sha256_update(&mix, reinterpret_cast<const uint8_t*>(&calls), sizeof(calls));
  uint8_t digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256_final(&mix, digest);
  std::memcpy(salt, digest, kSaltSize);
  Wipe(random, sizeof(random));
}

void HashInto(std::span<const uint8_t> text, std::span<const uint8_t> salt, uint8_t rounds_log2,
              std::span<uint8_t> out) {
  // The stored byte is an exponent: 13 means 8192 rounds. The shift needs a value below 32, which
  // holds because a stored field is examined before its byte is used.
  Pbkdf2HmacSha256(text, salt, uint32_t(1) << rounds_log2, out);
}

// The bytes the drives' record keeps: the entered-text conversion of the zero-padded text.
bool ConvertedForm(const efi::Char16* text, size_t chars, std::span<uint8_t> out) {
  std::memset(out.data(), 0, out.size());
  size_t room = out.size() / sizeof(efi::Char16);
  // One character more than fits in the output, so the text stays terminated at full width: 40
  // bytes hold 20 characters, and 21 are allocated.
  PoolPtr<efi::Char16> padded(static_cast<efi::Char16*>(PoolAllocZero((room + 1) * sizeof(efi::Char16))));
  if (!padded) return false;
  for (size_t i = 0; text && i < chars && i < room && text[i]; i++) padded.get()[i] = text[i];
  // An empty text skips the conversion and is stored as all zeros.
  if (!padded.get()[0]) return true;
  size_t size = (room + 1) * sizeof(efi::Char16);
  efi::Char16* converted = CopyAndConvertInput(padded.get(), size);
  if (converted) std::memcpy(out.data(), converted, room * sizeof(efi::Char16));
  // The conversion may hand back its own input; only a separate buffer is wiped and freed here,
  // since the owner frees the padded one.
  if (converted && converted != padded.get()) {
    Wipe(converted, size);
    FreePool(converted);
  }
  Wipe(padded.get(), size);
  return converted != nullptr;
}

}  // namespace

void Pbkdf2HmacSha256(std::span<const uint8_t> password, std::span<const uint8_t> salt, uint32_t rounds,
                      std::span<uint8_t> out) {
  crypto_auth_hmacsha256_state keyed;
  crypto_auth_hmacsha256_init(&keyed, password.data(), password.size());
  uint8_t u[crypto_auth_hmacsha256_BYTES], t[crypto_auth_hmacsha256_BYTES];
  size_t done = 0;
  // Each block yields 32 bytes and the last is cut to fit: 21 bytes take one block, 40 take two
  // (32 and 8). Block numbers start at 1 and are hashed big-endian, as PBKDF2 requires.
  for (uint32_t block = 1; done < out.size(); block++) {
    const uint8_t index[kBlockIndexSize] = {uint8_t(block >> 24), uint8_t(block >> 16), uint8_t(block >> 8),
                                            uint8_t(block)};
    // Copying the keyed state saves hashing the password again for every round.
    crypto_auth_hmacsha256_state s = keyed;
    crypto_auth_hmacsha256_update(&s, salt.data(), salt.size());
    crypto_auth_hmacsha256_update(&s, index, sizeof(index));
    crypto_auth_hmacsha256_final(&s, u);
    std::memcpy(t, u, sizeof(t));
    // Starts at 1 because the salted hash above is already the first round.
    for (uint32_t r = 1; r < rounds; r++) {
      s = keyed;
      crypto_auth_hmacsha256_update(&s, u, sizeof(u));
      crypto_auth_hmacsha256_final(&s, u);
      for (size_t i = 0; i < sizeof(t); i++) t[i] ^= u[i];
    }
    size_t n = out.size() - done < sizeof(t) ? out.size() - done : sizeof(t);
    std::memcpy(out.data() + done, t, n);
    done += n;
    Wipe(&s, sizeof(s));
  }
  Wipe(&keyed, sizeof(keyed));
  Wipe(u, sizeof(u));
  Wipe(t, sizeof(t));
}

PasswordFieldState ExaminePasswordField(std::span<const uint8_t> field) {
  if (field.size() < kSize) return PasswordFieldState::Invalid;
  bool empty = true;
  // Only the first 40 bytes count; a longer span may carry anything after them.
  for (size_t i = 0; i < kSize; i++) empty = empty && !field[i];
  if (empty) return PasswordFieldState::Empty;
  uint8_t rounds = field[kRoundsAt];
  // The limits keep a damaged byte from asking for an enormous number of rounds: at most 2^20, or
  // 1048576. A field sealed with another count in the range still matches, since matching uses the
  // field's own count.
  if (std::memcmp(field.data(), kMarker, kMarkerSize) != 0 || rounds < kFewestRoundsLog2 ||
      rounds > kMostRoundsLog2)
    return PasswordFieldState::Invalid;
  return PasswordFieldState::Sealed;
}

bool SealPasswordField(const efi::Char16* text, size_t chars, std::span<uint8_t> field) {
  // Zeroed first, so the early returns below leave a field that reads as empty.
  std::memset(field.data(), 0, field.size());
  if (field.size() < kSize) return false;
  uint8_t folded[kPasswordChars * 2];
  size_t size = FoldedBytes(text, chars, folded);
  if (!size) return true;
  uint8_t salt[kSaltSize];
  FreshSalt(salt);
  std::memcpy(field.data(), kMarker, kMarkerSize);
  field[kRoundsAt] = kRoundsLog2;
  std::memcpy(field.data() + kSaltAt, salt, kSaltSize);
  HashInto({folded, size}, salt, kRoundsLog2, field.subspan(kHashAt, kHashSize));
  Wipe(folded, sizeof(folded));
  return true;
}

bool SealedPasswordMatches(std::span<const uint8_t> field, const efi::Char16* typed, size_t chars) {
  // An empty field matches nothing, not even an empty typed text.
  if (ExaminePasswordField(field) != PasswordFieldState::Sealed) return false;
  uint8_t folded[kPasswordChars * 2];
  size_t size = FoldedBytes(typed, chars, folded);
  uint8_t hash[kHashSize];
  HashInto({folded, size}, field.subspan(kSaltAt, kSaltSize), field[kRoundsAt], hash);
  // Takes the same time wherever the first difference lies.
  bool same = sodium_memcmp(hash, field.data() + kHashAt, kHashSize) == 0;
  Wipe(folded, sizeof(folded));
  Wipe(hash, sizeof(hash));
  return same;
}

bool MakeStoredPassword(uint32_t variable_id, const efi::Char16* text, size_t chars, std::span<uint8_t> out) {
  std::memset(out.data(), 0, out.size());
  // Must come before the general password test, which covers this id too and would store the
  // converted text instead of a hash.
  if (variable_id == variable_id::kPasswords) return SealPasswordField(text, chars, out);
  if (IsPasswordVariable(variable_id)) return ConvertedForm(text, chars, out);
  // Text that fills the width has no terminator, and an odd last byte stays zero: 5 bytes hold two
  // characters.
  for (size_t i = 0; text && i < chars && 2 * i + 1 < out.size() && text[i]; i++)
    out[2 * i] = uint8_t(text[i]), out[2 * i + 1] = uint8_t(text[i] >> 8);
  return true;
}

bool StoredPasswordMatches(uint32_t variable_id, std::span<const uint8_t> stored, const efi::Char16* typed,
                           size_t chars) {
  // A sealed field cannot be compared by sealing the typed text again, because a fresh salt would
  // give different bytes; the hash is redone with the stored salt.
  if (variable_id == variable_id::kPasswords) return SealedPasswordMatches(stored, typed, chars);
  // The extra byte keeps the allocation from being zero-sized when the stored value is empty.
  PoolPtr<uint8_t> given(static_cast<uint8_t*>(PoolAllocZero(stored.size() + 1)));
  if (!given) return false;
  // The whole width is compared, so the bytes after the stored text must be zero for a match.
  bool same = MakeStoredPassword(variable_id, typed, chars, {given.get(), stored.size()}) &&
              sodium_memcmp(given.get(), stored.data(), stored.size()) == 0;
  Wipe(given.get(), stored.size());
  return same;
}

bool StoredPasswordIsSet(uint32_t variable_id, std::span<const uint8_t> stored) {
  if (variable_id == variable_id::kPasswords)
    return ExaminePasswordField(stored) == PasswordFieldState::Sealed;
  // The other forms are zero-padded text, so a nonzero first character means a password is set.
  return stored.size() >= sizeof(efi::Char16) && (stored[0] || stored[1]);
}

void SecurePasswordRecord() {
  using efi::variable_attribute::kRuntimeAccess;
  if (Tables().variables.Count() <= variable_id::kPasswords) return;
  SetupVariableRecord* record = GetVariableRecord(variable_id::kPasswords);
  if (!record || !record->name[0]) return;
  // Cleared in the setup's own table as well as in storage below.
  record->attributes &= ~kRuntimeAccess;
  uint32_t attributes = 0;
  size_t size = 0;
  PoolPtr<uint8_t> data(
      static_cast<uint8_t*>(GetVariableBuffer(record->name, record->guid, &attributes, &size)));
  if (!data) return;
  bool rewrite = (attributes & kRuntimeAccess) != 0;
  // Only whole fields are examined: a record of 80 bytes has both checked, one of 60 only the
  // first.
  for (size_t field = 0; field < kRecordFields && (field + 1) * kSize <= size; field++) {
    std::span<uint8_t> bytes(data.get() + field * kSize, kSize);
    if (ExaminePasswordField(bytes) != PasswordFieldState::Invalid) continue;
    std::memset(bytes.data(), 0, kSize);
    rewrite = true;
    DebugLog("Password: field %d of the record failed its check and is cleared\n", int(field));
  }
  // A record that already lacks the attribute and has no invalid field is not written, so an
  // ordinary start leaves storage alone.
  if (rewrite) {
    // Storage keeps a variable's attributes: the write replaces the old record, and puts it back when the
    // new one cannot be stored, so that a failed write never loses both passwords.
    efi::Status status =
        platform::WriteVariableAs(record->name, record->guid, attributes & ~kRuntimeAccess, size, data.get());
    DebugLog("Password: record written again for the firmware only: %r\n", status);
  }
  Wipe(data.get(), size);
}

}  // namespace engine
