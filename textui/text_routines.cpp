#include "textui/text_routines.h"

#include "engine/core/pool.h"
#include "engine/core/text.h"

namespace textui {
namespace {

inline constexpr efi::Char16 kEscape = 0x1B;
constexpr efi::Char16 kSpelledEscape[] = u"\\x1b[";
inline constexpr size_t kSpelledEscapeLength = 5;

// The length of the escape opener at `text`, 0 when none starts there.
size_t EscapeOpener(const efi::Char16* text) {
  if (text[0] == kEscape && text[1] == u'[') return 2;
  for (size_t i = 0; i < kSpelledEscapeLength; i++)
    if (text[i] != kSpelledEscape[i]) return 0;
  return kSpelledEscapeLength;
}

}  // namespace

const uint16_t kPasswordScrambleMultiplier = SETUP_PASSWORD_SCRAMBLE_MULTIPLIER;

void UpcaseAsciiLetters(efi::Char16* buffer, size_t count) {
  for (size_t i = 0; buffer && i < count; i++)
    if (buffer[i] >= u'a' && buffer[i] <= u'z') buffer[i] = efi::Char16(buffer[i] - u'a' + u'A');
}

void ScramblePassword(efi::Char16* buffer, size_t size_in_bytes) {
  if (!buffer) return;
  size_t count = size_in_bytes / sizeof(efi::Char16);
  UpcaseAsciiLetters(buffer, count);
  for (size_t j = 1; j <= count; j++) buffer[j - 1] ^= efi::Char16(uint16_t(j * kPasswordScrambleMultiplier));
}

uint64_t ScramblePasswordMember(void* buffer, uint64_t size_in_bytes) {
  ScramblePassword(static_cast<efi::Char16*>(buffer), size_t(size_in_bytes));
  return 0;
}

efi::Char16* StripColorEscapes(const efi::Char16* text) {
  if (!text) return nullptr;
  size_t length = engine::StrLen(text);
  auto* copy = static_cast<efi::Char16*>(engine::PoolAlloc((length + 1) * sizeof(efi::Char16)));
  if (!copy) return nullptr;
  size_t out = 0;
  for (size_t i = 0; i < length;) {
    if (size_t opener = EscapeOpener(text + i)) {
      i += opener;
      while (i < length && text[i] != u'm') i++;
      if (i < length) i++;  // the "m"
      continue;
    }
    copy[out++] = text[i++];
  }
  copy[out] = 0;
  return copy;
}

}  // namespace textui
