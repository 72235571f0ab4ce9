#include "engine/core/text.h"

#include <cstring>

#include "engine/core/hooks.h"
#include "engine/core/pool.h"

namespace engine {

size_t StrLen(const Char16* text) {
  size_t n = 0;
  if (text)
    while (text[n]) n++;
  return n;
}

size_t AsciiLen(const char* text) { return text ? std::strlen(text) : 0; }

int StrCmp(const Char16* a, const Char16* b) {
  while (*a && *a == *b) a++, b++;
  return int(*a) - int(*b);
}

void AppendString(Char16* destination, const Char16* source) {
  Char16* end = destination + StrLen(destination);
  size_t n = StrLen(source);
  std::memcpy(end, source, n * sizeof(Char16));
  end[n] = 0;
}

int CompareStringN(const Char16* a, const Char16* b, size_t n) {
  for (size_t i = 0; i < n; i++) {
    if (a[i] != b[i]) return int(a[i]) - int(b[i]);
    if (!a[i]) break;
  }
  return 0;
}

const Char16* FindSubString(const Char16* text, const Char16* pattern) {
  if (!text || !pattern) return nullptr;
  size_t n = StrLen(pattern);
  for (const Char16* p = text;; p++) {
    if (CompareStringN(p, pattern, n) == 0) return p;
    if (!*p) return nullptr;
  }
}

Char16* DuplicateString(const Char16* text) {
  if (!text) return nullptr;
  size_t bytes = (StrLen(text) + 1) * sizeof(Char16);
  auto* copy = static_cast<Char16*>(PoolAlloc(bytes));
  if (copy) std::memcpy(copy, text, bytes);
  return copy;
}

char* DuplicateAsciiString(const char* text) {
  if (!text) return nullptr;
  size_t bytes = AsciiLen(text) + 1;
  auto* copy = static_cast<char*>(PoolAlloc(bytes));
  if (copy) std::memcpy(copy, text, bytes);
  return copy;
}

Char16* AsciiToWide(const char* text) {
  if (!text) return nullptr;
  size_t n = AsciiLen(text);
  auto* wide = static_cast<Char16*>(PoolAlloc((n + 1) * sizeof(Char16)));
  if (!wide) return nullptr;
  for (size_t i = 0; i <= n; i++) wide[i] = Char16(uint8_t(text[i]));
  return wide;
}

char* WideToAscii(const Char16* text) {
  if (!text) return nullptr;
  size_t n = StrLen(text);
  auto* narrow = static_cast<char*>(PoolAlloc(n + 1));
  if (!narrow) return nullptr;
  for (size_t i = 0; i <= n; i++) narrow[i] = char(text[i] & 0xFF);
  return narrow;
}

Char16* CopyAndConvertInput(Char16* text, size_t size) {
  if (!text || !*text) return text;
  auto* copy = static_cast<Char16*>(PoolAlloc(size));
  if (!copy) return nullptr;
  std::memcpy(copy, text, size);
  RunHookWithArgs(HookId::EnteredTextConversion, copy, size);
  return copy;
}

size_t ParseColorEscape(const Char16* text, uint8_t* first, uint8_t* second, uint8_t* last) {
  // The span looked at: positions 2 to 9.
  constexpr size_t kFirstField = 2, kLastPosition = 9;
  if (!text || text[0] != kEscape || text[1] != u'[') return 0;
  if (text[2] == u'm') return 2;
  uint8_t* outs[3] = {first, second, last};
  uint32_t value = 0;
  bool digits = false;
  size_t field = 0;
  for (size_t i = kFirstField; i <= kLastPosition && text[i]; i++) {
    Char16 c = text[i];
    if (c >= u'0' && c <= u'9') {
      value = value * 10 + uint32_t(c - u'0');
      if (value > 255) value = 255;
      digits = true;
    } else if (c == u';' || c == u'm') {
      size_t slot = c == u'm' ? 2 : field;
      // A field without digits leaves the caller's value as it was.
      if (slot < 3 && digits && outs[slot]) *outs[slot] = uint8_t(value);
      value = 0;
      digits = false;
      if (c == u'm') return i;
      field++;
    } else {
      return 0;
    }
  }
  return 0;
}

}  // namespace engine
