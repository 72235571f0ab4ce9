/*
 * Measures, wraps and parses UCS-2 text for the text screen. Widths are counted in screen cells,
 * where a wide character takes two and colour escapes and width markers take none. WrapTextToWidth
 * breaks text into lines through a growing buffer: CountCharsInWidth finds how much fits, and
 * CaptureColorEscape remembers the colour that the next line must repeat. The number helpers stand
 * apart and share no state with the rest.
 */
#include <cstring>

#include "engine/core/format.h"
#include "engine/core/pool.h"
#include "engine/core/text.h"
#include "engine/hii/strings.h"
#include "engine/text/screen.h"

namespace engine {

namespace {

// A growing UCS-2 text.
struct Builder {
  // The text comes from the pool and has no destructor behind it: whoever ends the use frees it or
  // hands it on. Length and capacity count characters, and the terminating zero is not in the
  // length.
  efi::Char16* text = nullptr;
  size_t length = 0, capacity = 0;
  bool failed = false;
  void Append(const efi::Char16* from, size_t n) {
    // Keeps the doubling and the byte sizes below from wrapping for a huge n.
    constexpr size_t kLargest = SIZE_MAX / 8;
    if (n > kLargest) failed = true;
    // A failure sticks: later appends do nothing, so a caller may check once at the end.
    if (failed) return;
    if (length + n + 1 > capacity) {
      // A first append of 5 characters reserves (0 + 5 + 1) * 2 + 16 = 28. Even an append of
      // nothing allocates, so the text is then an empty string and not null.
      size_t grown = (length + n + 1) * 2 + 16;
      auto* bigger = static_cast<efi::Char16*>(
          ResizePool(text, capacity * sizeof(efi::Char16), grown * sizeof(efi::Char16)));
      if (!bigger) {
        failed = true;
        return;
      }
      text = bigger;
      capacity = grown;
    }
    std::memcpy(text + length, from, n * sizeof(efi::Char16));
    length += n;
    text[length] = 0;
  }
};

bool StartsWithEscape(const efi::Char16* text, size_t n) {
  uint8_t a, b, c;
  return n >= 3 && text[0] == kEscape && ParseColorEscape(text, &a, &b, &c) != 0;
}

}  // namespace

bool IsWideChar(efi::Char16 character) {
  const efi::Char16 one[2] = {character, 0};
  return GetTextWidth(one) >= 2 * kCellWidthUnits;
}

// Returns characters, not cells. With 5 cells and three wide characters the result is 2, because
// the third would need cells 5 and 6. Escapes and markers right after the last fitting character
// are still counted in.
size_t CountCharsInWidth(const efi::Char16* text, size_t cells) {
  size_t used = 0, n = 0;
  for (; text && text[n]; n++) {
    uint8_t a, b, c;
    if (text[n] == kEscape)
      if (size_t end = ParseColorEscape(text + n, &a, &b, &c)) {
        // The parser gives the index of the escape's last character; the loop's own increment
        // steps past it.
        n += end;
        continue;
      }
    if (text[n] == kNarrowMarker || text[n] == kWideMarker) continue;
    size_t w = IsWideChar(text[n]) ? 2 : 1;
    if (used + w > cells) break;
    used += w;
  }
  return n;
}

// The caller frees the result. Each line ends in LF, the last one too, and an empty text gives one
// empty line. On failure the result is null and the line count 0.
efi::Char16* WrapTextToWidth(const efi::Char16* text, uint16_t width, uint16_t* line_count) {
  if (line_count) *line_count = 0;
  if (!text || !width) return nullptr;
  Builder out;
  efi::Char16 carried[kColorEscapeBuffer / sizeof(efi::Char16)] = {};
  uint16_t lines = 0;
  const efi::Char16 line_end = u'\n';
  for (const efi::Char16* p = text;;) {
    // One paragraph: up to LF, CR LF or a lone CR.
    const efi::Char16* end = p;
    while (*end && *end != u'\n' && *end != u'\r') end++;
    size_t length = size_t(end - p);
    const efi::Char16* piece = p;
    do {
      size_t take = length;
      size_t drop = 0;
      // A copy of the remaining piece, to measure it.
      Builder measure;
      measure.Append(piece, length);
      if (measure.failed) {
        FreePool(out.text);
        return nullptr;
      }
      if (TextCells(measure.text) > width) {
        size_t fit = CountCharsInWidth(measure.text, width);
        if (fit == 0) fit = 1;  // a glyph wider than the line still takes a line of its own
        take = fit;
        // Looks back for a space to break at and drops it: "ab cdef" at width 5 fits 5 characters,
        // breaks at index 2 and continues with "cdef". Index 0 is left out, since breaking there
        // would give an empty line.
        for (size_t i = fit; i-- > 1;)
          if (piece[i] == u' ') {
            take = i;
            drop = 1;
            break;
          }
      }
      FreePool(measure.text);
      // A line that opens with its own escape needs no carried one.
      if (lines && carried[0] && !StartsWithEscape(piece, take)) out.Append(carried, StrLen(carried));
      out.Append(piece, take);
      out.Append(&line_end, 1);
      lines++;
      // The last escape seen so far continues on the following lines.
      Builder seen;
      seen.Append(piece, take);
      if (!seen.failed && seen.text) CaptureColorEscape(seen.text, carried);
      FreePool(seen.text);
      piece += take + drop;
      length -= take + drop;
    } while (length);
    if (!*end) break;
    p = end + ((end[0] == u'\r' && end[1] == u'\n') || (end[0] == u'\n' && end[1] == u'\r') ? 2 : 1);
    // A break at the very end of the text starts no further line: "a" with one LF gives one line.
    if (!*p) break;
  }
  if (out.failed) {
    FreePool(out.text);
    return nullptr;
  }
  if (line_count) *line_count = lines;
  return out.text;
}

void CaptureColorEscape(const efi::Char16* text, efi::Char16* buffer) {
  constexpr size_t kChars = kColorEscapeBuffer / sizeof(efi::Char16);
  const efi::Char16* last = nullptr;
  size_t last_end = 0;
  for (const efi::Char16* c = text; c && *c; c++) {
    uint8_t a, b, l;
    if (*c == kEscape)
      if (size_t end = ParseColorEscape(c, &a, &b, &l)) last = c, last_end = end;
  }
  if (!last) return;
  std::memset(buffer, 0, kColorEscapeBuffer);
  // The buffer holds 12 characters; at most 11 are copied so that the last stays zero.
  size_t n = last_end + 1 < kChars ? last_end + 1 : kChars - 1;
  std::memcpy(buffer, last, n * sizeof(efi::Char16));
}

std::optional<uint64_t> ParseNumber(const efi::Char16* text, unsigned radix) {
  constexpr unsigned kSignedDecimal = 32;
  if (!text || (radix != 10 && radix != 16 && radix != kSignedDecimal)) return 0;
  bool is_signed = radix == kSignedDecimal, negative = false;
  if (is_signed) {
    negative = *text == u'-';
    if (negative) text++;
    radix = 10;
  }
  // A signed number reaches down to -2^63 and up to 2^63 - 1.
  constexpr uint64_t kSignedTop = uint64_t(INT64_MAX);
  uint64_t largest = !is_signed ? UINT64_MAX : negative ? kSignedTop + 1 : kSignedTop;
  uint64_t value = 0;
  for (;; text++) {
    unsigned d;
    if (*text >= u'0' && *text <= u'9')
      d = unsigned(*text - u'0');
    else if (radix == 16 && *text >= u'a' && *text <= u'f')
      d = unsigned(*text - u'a' + 10);
    else if (radix == 16 && *text >= u'A' && *text <= u'F')
      d = unsigned(*text - u'A' + 10);
    else
      break;
    // Tests before multiplying, so the value never wraps. In radix 10, 1844674407370955161 may
    // still take a final 5, which makes 2^64 - 1, but a 6 is refused.
    if (value > (largest - d) / radix) return std::nullopt;
    value = value * radix + d;
  }
  // A negative number comes back in two's complement: "-1" gives all bits set.
  return negative ? 0 - value : value;
}

void FormatTwoDigits(uint32_t value, efi::Char16* buffer) {
  constexpr size_t kChars = 10;
  // 7 becomes "07" and 12 stays "12"; a longer number is not cut to two digits.
  FormatWideSized(buffer, kChars, value > 9 ? u"%d" : u"0%d", value);
}

}  // namespace engine
