// Measuring and breaking text: widths in 16.16 fixed point from glyph advances and hinting deltas, lines cut
// at characters or at words, and the colour escapes that texts carry.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gui/toolkit/text/font_library.h"

namespace gui {

// How a label breaks its text.
enum class WrapMode : uint8_t { WordOneLine = 0, Words = 1, CharacterOneLine = 2, Characters = 3 };

inline constexpr int64_t kFixedOne = 65536;

// Where glyph metrics come from (a face at a size; tests use fixed widths).
class IGlyphSource {
 public:
  virtual GlyphMetrics Metrics(uint32_t code_point) = 0;

 protected:
  ~IGlyphSource() = default;
};

class CFaceGlyphs : public IGlyphSource {
 public:
  CFaceGlyphs(CFontFace& face, int32_t pixel_size) : face_(face), size_(pixel_size) {}
  GlyphMetrics Metrics(uint32_t code_point) override { return face_.Metrics(code_point, size_); }

 private:
  CFontFace& face_;
  int32_t size_;
};

// The code point at `i` (a surrogate pair as one) and the number of UTF-16 units it takes.
uint32_t CodePointAt(std::u16string_view text, size_t i, size_t* units);

// The advance of the whole text in 16.16.
int64_t MeasureText(IGlyphSource& glyphs, std::u16string_view text);
// UTF-16 units of the next line when cutting at characters: the character that reaches the width is in.
size_t FitCharacters(IGlyphSource& glyphs, std::u16string_view text, int64_t width);
// UTF-16 units of the next line when cutting at words; a line feed always ends a line.
size_t FitWords(IGlyphSource& glyphs, std::u16string_view text, int64_t width);

// UTF-16 units of the text's head that fit the width on one line together with a mark drawn after it (the
// ellipsis of a cut text); the whole text when it fits without the mark. Spaces before the mark are dropped.
size_t FitBeforeMark(IGlyphSource& glyphs, std::u16string_view text, int64_t width, std::u16string_view mark);
// The same head when the mark is drawn in any case (the text goes on past the line).
size_t FitWithMark(IGlyphSource& glyphs, std::u16string_view text, int64_t width, std::u16string_view mark);

// Whether a line may end before `at`: at a space or a line feed, between Chinese or Japanese characters, at
// the text's end; not inside a word.
bool MayBreakBefore(std::u16string_view text, size_t at);

struct TextLine {
  size_t start, end;  // UTF-16 offsets into the text, end exclusive
};
// Every line of the text in a width; one-line modes stop after the first.
std::vector<TextLine> BreakLines(IGlyphSource& glyphs, std::u16string_view text, int64_t width,
                                 WrapMode mode);

// A text with its colour escapes taken out: the plain text and where the colour changes.
struct ColourChange {
  size_t at;
  uint32_t argb;
};
struct StyledText {
  std::u16string plain;
  std::vector<ColourChange> colours;
};
StyledText StripColourEscapes(std::u16string_view text);

}  // namespace gui
