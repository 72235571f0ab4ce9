#include "gui/toolkit/text/text_layout.h"

#include <array>

namespace gui {

namespace {

constexpr char16_t kLineFeed = u'\n', kEscape = 0x1B;
constexpr char16_t kLastControl = 32;  // space and the control characters separate words
constexpr int32_t kDeltaRound = 32;
constexpr int32_t kDeltaShift = 10;
constexpr int64_t kWholePixels = ~int64_t(0xFFFF);
constexpr size_t kLongestEscapeBody = 8;
constexpr uint32_t kFirstColourCode = 30;
constexpr std::array<uint32_t, 16> kEscapeColours = {
    0xFF000000, 0xFFFF0037, 0xFF178918, 0xFFFFF100, 0xFF5BEBE5, 0xFFF421CC, 0xFF08E0E0, 0xFF9E9E9E,
    0xFF101010, 0xFF1010FF, 0xFF10FF10, 0xFF10FFFF, 0xFFFF1010, 0xFFFF10F0, 0xFFFFFF10, 0xFFFFFFFF};

bool Separates(uint32_t c) { return c >= 1 && c <= kLastControl; }

// Chinese and Japanese script (ideographs, kana, their punctuation and full-width forms): a line may break
// between any two of these characters, where other scripts break only between words. Hangul is written with
// spaces between its words and breaks there.
bool BreaksAnywhere(uint32_t c) {
  return (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x3000 && c <= 0x30FF) || (c >= 0x3100 && c <= 0x31FF) ||
         (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// Marks that close or follow what stands before them never start a line; opening ones never end it.
constexpr std::u16string_view kNeverStartsALine =
    u")]},.:;!?%\u3001\u3002\u3009\u300B\u300D\u300F\u3011\u3015\u3017\u3019\u301C\u301F\u3005\u309D"
    u"\u309E\u30FB\u30FC\u30FD\u30FE\uFF01\uFF05\uFF09\uFF0C\uFF0E\uFF1A\uFF1B\uFF1F\uFF3D\uFF5D\uFF61\uFF64";
constexpr std::u16string_view kNeverEndsALine =
    u"([{\u3008\u300A\u300C\u300E\u3010\u3014\u3016\u3018\u301D\uFF08\uFF3B\uFF5B\uFF62";
bool IsOneOf(std::u16string_view set, uint32_t c) { return c <= 0xFFFF && set.find(char16_t(c)) != set.npos; }

// Whether a line may break between two characters that are not spaces: next to Chinese or Japanese, unless
// a mark keeps the two together.
bool BreaksBetween(uint32_t before, uint32_t after) {
  return (BreaksAnywhere(before) || BreaksAnywhere(after)) && !IsOneOf(kNeverStartsALine, after) &&
         !IsOneOf(kNeverEndsALine, before);
}

// Adds one glyph to a running sum: the advance and the rounded hinting correction against the previous glyph.
int64_t Step(const GlyphMetrics& m, int32_t* previous_rsb) {
  int64_t correction = (int64_t(m.lsb_delta - *previous_rsb + kDeltaRound) << kDeltaShift) & kWholePixels;
  *previous_rsb = m.rsb_delta;
  return m.advance + correction;
}

}  // namespace

uint32_t CodePointAt(std::u16string_view text, size_t i, size_t* units) {
  char16_t c = text[i];
  if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
    *units = 2;
    return 0x10000 + ((uint32_t(c) - 0xD800) << 10) + (uint32_t(text[i + 1]) - 0xDC00);
  }
  *units = 1;
  return c;
}

int64_t MeasureText(IGlyphSource& glyphs, std::u16string_view text) {
  int64_t sum = 0;
  int32_t rsb = 0;
  for (size_t i = 0, units = 0; i < text.size(); i += units)
    sum += Step(glyphs.Metrics(CodePointAt(text, i, &units)), &rsb);
  return sum;
}

size_t FitBeforeMark(IGlyphSource& glyphs, std::u16string_view text, int64_t width,
                     std::u16string_view mark) {
  if (MeasureText(glyphs, text) <= width) return text.size();
  return FitWithMark(glyphs, text, width, mark);
}

size_t FitWithMark(IGlyphSource& glyphs, std::u16string_view text, int64_t width, std::u16string_view mark) {
  int64_t room = width - MeasureText(glyphs, mark);
  // Whole code points only, and never the one that would reach past the room.
  size_t fit = 0;
  int64_t sum = 0;
  int32_t rsb = 0;
  for (size_t i = 0, units = 0; i < text.size(); i += units) {
    sum += Step(glyphs.Metrics(CodePointAt(text, i, &units)), &rsb);
    if (sum > room) break;
    fit = i + units;
  }
  while (fit > 0 && Separates(text[fit - 1])) fit--;
  // Hinting between the head's last glyph and the mark may add a pixel: measure the two together.
  std::u16string joined;
  for (; fit > 0; fit--) {
    joined.assign(text.substr(0, fit)).append(mark);
    if (MeasureText(glyphs, joined) <= width) break;
  }
  return fit;
}

bool MayBreakBefore(std::u16string_view text, size_t at) {
  if (at == 0 || at >= text.size()) return true;
  if (Separates(text[at - 1]) || Separates(text[at])) return true;
  // The code points either side, a surrogate pair as one.
  size_t before = at - 1, units = 0;
  if (before > 0 && text[before] >= 0xDC00 && text[before] < 0xE000) before--;
  return BreaksBetween(CodePointAt(text, before, &units), CodePointAt(text, at, &units));
}

size_t FitCharacters(IGlyphSource& glyphs, std::u16string_view text, int64_t width) {
  int64_t sum = 0;
  int32_t rsb = 0;
  size_t i = 0, units = 0;
  while (i < text.size()) {
    sum += Step(glyphs.Metrics(CodePointAt(text, i, &units)), &rsb);
    i += units;
    if (sum >= width) break;
  }
  return i;
}

size_t FitWords(IGlyphSource& glyphs, std::u16string_view text, int64_t width) {
  size_t n = text.size();
  for (size_t i = 0; i < text.size(); i++)
    if (text[i] == kLineFeed) {
      n = i + 1;
      break;
    }
  int64_t sum = 0;
  int32_t rsb = 0;
  size_t word_start = 0, units = 0;
  uint32_t previous = 0;
  for (size_t i = 0; i < n; i += units) {
    // A word starts after a space, and at each place where a line may break inside a run of characters.
    uint32_t c = CodePointAt(text, i, &units);
    if (i > 0 && !Separates(c) && (Separates(previous) || BreaksBetween(previous, c))) word_start = i;
    previous = c;
    sum += Step(glyphs.Metrics(c), &rsb);
    if (sum <= width) continue;
    if (Separates(text[i])) {
      size_t end = i + 1;
      while (end < n && Separates(text[end]) && text[end - 1] != kLineFeed) end++;
      return std::min(n, end);
    }
    if (word_start > 0) return std::min(n, word_start);
    return std::min(n, i == 0 ? units : i);
  }
  return n;
}

std::vector<TextLine> BreakLines(IGlyphSource& glyphs, std::u16string_view text, int64_t width,
                                 WrapMode mode) {
  std::vector<TextLine> lines;
  if (width <= 0) return lines;
  bool by_character = mode == WrapMode::Characters || mode == WrapMode::CharacterOneLine;
  bool one_line = mode == WrapMode::WordOneLine || mode == WrapMode::CharacterOneLine;
  size_t at = 0;
  while (at < text.size()) {
    std::u16string_view rest = text.substr(at);
    size_t taken = by_character ? FitCharacters(glyphs, rest, width) : FitWords(glyphs, rest, width);
    if (taken == 0) taken = 1;
    lines.push_back({at, at + taken});
    at += taken;
    if (one_line) return lines;
  }
  // A text that ends in a line feed has one more, empty, line.
  if (!text.empty() && text.back() == kLineFeed) lines.push_back({text.size(), text.size()});
  return lines;
}

StyledText StripColourEscapes(std::u16string_view text) {
  StyledText out;
  out.plain.reserve(text.size());
  constexpr std::u16string_view kWrittenEscape = u"\\x1b[";
  for (size_t i = 0; i < text.size();) {
    size_t body = 0;
    if (text[i] == kEscape && i + 1 < text.size() && text[i + 1] == u'[')
      body = i + 2;
    else if (text.substr(i, kWrittenEscape.size()) == kWrittenEscape)
      body = i + kWrittenEscape.size();
    size_t end = body;
    while (body && end < text.size() && end - body <= kLongestEscapeBody &&
           ((text[end] >= u'0' && text[end] <= u'9') || text[end] == u';'))
      end++;
    if (!body || end >= text.size() || text[end] != u'm' || end - body > kLongestEscapeBody) {
      out.plain.push_back(text[i++]);
      continue;
    }
    // The second number names the colour; with fewer than two separators the colour stays.
    std::u16string_view codes = text.substr(body, end - body);
    size_t first = codes.find(u';');
    if (first != codes.npos && codes.find(u';', first + 1) != codes.npos) {
      uint32_t value = 0;
      for (size_t k = first + 1; k < codes.size() && codes[k] != u';'; k++)
        value = value * 10 + (codes[k] - u'0');
      uint32_t index = value - kFirstColourCode;
      uint32_t argb = index < kEscapeColours.size() ? kEscapeColours[index] : kEscapeColours[0];
      out.colours.push_back({out.plain.size(), argb});
    }
    i = end + 1;
  }
  return out;
}

}  // namespace gui
