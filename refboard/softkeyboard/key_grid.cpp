#include "refboard/softkeyboard/key_grid.h"

#include <algorithm>
#include <cstring>

namespace board {

namespace {

constexpr Key kDigitKeys[] = {
    {0, 0, 1, u'1', "1"}, {1, 0, 1, u'2', "2"},  {2, 0, 1, u'3', "3"}, {0, 1, 1, u'4', "4"},
    {1, 1, 1, u'5', "5"}, {2, 1, 1, u'6', "6"},  {0, 2, 1, u'7', "7"}, {1, 2, 1, u'8', "8"},
    {2, 2, 1, u'9', "9"}, {0, 3, 1, u'\b', "<"}, {1, 3, 1, u'0', "0"}, {2, 3, 1, u'\r', "OK"},
};

constexpr Key kFullKeys[] = {
    {0, 0, 1, u'1', "1"}, {1, 0, 1, u'2', "2"},  {2, 0, 1, u'3', "3"},   {3, 0, 1, u'4', "4"},
    {4, 0, 1, u'5', "5"}, {5, 0, 1, u'6', "6"},  {6, 0, 1, u'7', "7"},   {7, 0, 1, u'8', "8"},
    {8, 0, 1, u'9', "9"}, {9, 0, 1, u'0', "0"},  {0, 1, 1, u'Q', "Q"},   {1, 1, 1, u'W', "W"},
    {2, 1, 1, u'E', "E"}, {3, 1, 1, u'R', "R"},  {4, 1, 1, u'T', "T"},   {5, 1, 1, u'Y', "Y"},
    {6, 1, 1, u'U', "U"}, {7, 1, 1, u'I', "I"},  {8, 1, 1, u'O', "O"},   {9, 1, 1, u'P', "P"},
    {0, 2, 1, u'A', "A"}, {1, 2, 1, u'S', "S"},  {2, 2, 1, u'D', "D"},   {3, 2, 1, u'F', "F"},
    {4, 2, 1, u'G', "G"}, {5, 2, 1, u'H', "H"},  {6, 2, 1, u'J', "J"},   {7, 2, 1, u'K', "K"},
    {8, 2, 1, u'L', "L"}, {9, 2, 1, u'\b', "<"}, {0, 3, 1, u'Z', "Z"},   {1, 3, 1, u'X', "X"},
    {2, 3, 1, u'C', "C"}, {3, 3, 1, u'V', "V"},  {4, 3, 1, u'B', "B"},   {5, 3, 1, u'N', "N"},
    {6, 3, 1, u'M', "M"}, {7, 3, 2, u' ', ""},   {9, 3, 1, u'\r', "OK"},
};

// 5 x 7 glyphs, one byte per row, the top bit of five the leftmost pixel.
struct Glyph {
  char c;
  uint8_t rows[7];
};
constexpr Glyph kFont[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'<', {0x02, 0x04, 0x08, 0x10, 0x08, 0x04, 0x02}},
};
constexpr int32_t kGlyphWidth = 5, kGlyphHeight = 7, kGlyphScale = 2, kGlyphAdvance = 6;

const Glyph* Find(char c) {
  for (const Glyph& g : kFont)
    if (g.c == c) return &g;
  return nullptr;
}

}  // namespace

void KeyGrid::Select(efi::SoftKeyboardLayout layout) {
  layout_ = layout;
  // Without a layout asked for (the user's own toggle), every key is offered.
  if (layout == efi::SoftKeyboardLayout::kDigits)
    keys_ = kDigitKeys;
  else
    keys_ = kFullKeys;
  int32_t columns = 0, rows = 0;
  for (const Key& k : keys_) columns = std::max(columns, k.column + k.span), rows = std::max(rows, k.row + 1);
  width_ = keys_.empty() ? 0 : uint32_t(columns * kCell + kGap);
  height_ = keys_.empty() ? 0 : uint32_t(rows * kRowPitch + kGap);
}

KeyGrid::Box KeyGrid::BoxOf(const Key& key) {
  return {kGap + key.column * kCell, kGap + key.row * kRowPitch, key.span * kCell - (kCell - kKeyWidth),
          kKeyHeight};
}

const Key* KeyGrid::At(int32_t x, int32_t y) const {
  for (const Key& k : keys_) {
    Box b = BoxOf(k);
    if (x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height) return &k;
  }
  return nullptr;
}

void KeyGrid::Draw(std::span<uint32_t> pixels, const Key* pressed) const {
  if (pixels.size() < size_t(width_) * height_) return;
  std::fill(pixels.begin(), pixels.end(), kBackground);
  auto put = [&](int32_t x, int32_t y, uint32_t colour) {
    if (x >= 0 && y >= 0 && x < int32_t(width_) && y < int32_t(height_))
      pixels[size_t(y) * width_ + x] = colour;
  };
  for (const Key& k : keys_) {
    Box b = BoxOf(k);
    uint32_t face = &k == pressed ? kPressedFace : kFace;
    for (int32_t y = b.y; y < b.y + b.height; y++)
      for (int32_t x = b.x; x < b.x + b.width; x++) {
        bool edge = y == b.y || x == b.x || y == b.y + b.height - 1 || x == b.x + b.width - 1;
        put(x, y, edge ? kEdge : face);
      }
    int32_t length = int32_t(std::strlen(k.sign));
    int32_t text_width = length * kGlyphAdvance * kGlyphScale - kGlyphScale;
    int32_t left = b.x + (b.width - text_width) / 2, top = b.y + (b.height - kGlyphHeight * kGlyphScale) / 2;
    for (int32_t i = 0; i < length; i++) {
      const Glyph* g = Find(k.sign[i]);
      if (!g) continue;
      for (int32_t row = 0; row < kGlyphHeight; row++)
        for (int32_t column = 0; column < kGlyphWidth; column++) {
          if (!(g->rows[row] >> (kGlyphWidth - 1 - column) & 1)) continue;
          for (int32_t s = 0; s < kGlyphScale * kGlyphScale; s++)
            put(left + (i * kGlyphAdvance + column) * kGlyphScale + s % kGlyphScale,
                top + row * kGlyphScale + s / kGlyphScale, kInk);
        }
    }
  }
}

}  // namespace board
