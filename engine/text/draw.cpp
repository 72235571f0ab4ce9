#include <cstring>

#include "engine/context.h"
#include "engine/core/pool.h"
#include "engine/core/text.h"
#include "engine/hii/strings.h"
#include "engine/text/screen.h"

namespace engine {
namespace {

constexpr uint8_t kBackgroundCodes[] = {40, 44, 42, 46, 41, 45, 43, 47};
constexpr uint8_t kForegroundCodes[] = {30, 34, 32, 36, 31, 35, 33, 37};
constexpr uint8_t kBrightBit = 0x08;
constexpr efi::Char16 kFrameTopLeft = 0x250C, kFrameTopRight = 0x2510, kFrameBottomLeft = 0x2514,
                      kFrameBottomRight = 0x2518, kFrameHorizontal = 0x2500, kFrameVertical = 0x2502;

uint8_t IndexIn(const uint8_t (&table)[8], uint8_t value) {
  for (uint8_t i = 0; i < 8; i++)
    if (table[i] == value) return i;
  return 0;
}

size_t CellCount() { return size_t(TextScreen().columns) * TextScreen().rows; }

}  // namespace

// Cells that a text takes: escapes and width markers take none.
size_t TextCells(const efi::Char16* text) {
  size_t cells = 0;
  for (const efi::Char16* c = text; c && *c; c++) {
    uint8_t a, b, l;
    if (*c == kEscape) {
      if (size_t end = ParseColorEscape(c, &a, &b, &l)) {
        c += end;
        continue;
      }
    }
    if (*c == kNarrowMarker || *c == kWideMarker) continue;
    cells += IsWideChar(*c) ? 2 : 1;
  }
  return cells;
}

void WriteStringAt(uint16_t column, uint16_t row, const efi::Char16* text, uint8_t attribute) {
  TextScreenState& s = TextScreen();
  if (!s.active || row >= s.rows || !text || !*text) return;
  size_t cells = TextCells(text);
  if (!cells) return;
  size_t at = size_t(row) * s.columns + column, limit = CellCount();
  if (attribute)
    for (size_t i = 0; i < cells && at + i < limit; i++) s.active->attributes[at + i] = attribute;
  uint8_t values[3] = {0, 0, 0};
  uint8_t current = attribute;
  for (const efi::Char16* c = text; *c && at < limit; c++) {
    if (*c == kEscape) {
      if (size_t end = ParseColorEscape(c, &values[0], &values[1], &values[2])) {
        current = attribute;
        if (values[2] != kNoColorValue)
          current = uint8_t((current & 0x0F) | IndexIn(kBackgroundCodes, values[2]) << 4);
        if (values[1] != kNoColorValue)
          current = uint8_t((current & 0xF0) | IndexIn(kForegroundCodes, values[1]));
        if (values[0] != kNoColorValue)
          current = uint8_t((current & ~kBrightBit) | (values[0] << 3 & kBrightBit));
        c += end;
        continue;
      }
    }
    if (*c == kNarrowMarker || *c == kWideMarker) continue;
    s.active->cells[at] = *c;
    if (current) s.active->attributes[at] = current;
    if (!IsWideChar(*c)) {
      at++;
      continue;
    }
    // The cell under a wide glyph's right half keeps nothing of its own: a wide glyph left there would
    // hide the character after this one.
    if (at + 1 < limit) {
      s.active->cells[at + 1] = u' ';
      if (current) s.active->attributes[at + 1] = current;
    }
    at += 2;
  }
}

void WriteAlignedString(uint16_t left, uint16_t right, uint16_t row, uint8_t alignment,
                        const efi::Char16* text, uint8_t attribute) {
  if (!text || right < left) return;
  efi::Char16* copy = DuplicateString(text);
  if (!copy) return;
  size_t width = TextCells(copy), span = size_t(right - left) + 1;
  uint16_t column = left;
  if (alignment == kAlignRight) {
    if (width <= span) column = uint16_t(right + 1 - width);
  } else if (alignment == kAlignCenter) {
    if (width <= span) {
      column = uint16_t(left + (span - width) / 2);
    } else {
      copy[CountCharsInWidth(copy, span)] = 0;
    }
  }
  WriteStringAt(column, row, copy, attribute);
  FreePool(copy);
}

void WriteWrappedText(uint16_t column, uint16_t row, uint16_t width, uint16_t max_lines,
                      const efi::Char16* text, uint8_t attribute) {
  uint16_t count = 0;
  efi::Char16* wrapped = WrapTextToWidth(text, width, &count);
  if (!wrapped) return;
  efi::Char16* line = wrapped;
  for (uint16_t i = 0; i < count && i < max_lines && *line; i++) {
    efi::Char16* end = line;
    while (*end && *end != u'\n') end++;
    efi::Char16 saved = *end;
    *end = 0;
    WriteStringAt(column, uint16_t(row + i), line, attribute);
    if (!saved) break;
    line = end + 1;
  }
  FreePool(wrapped);
}

void FillScreenRect(uint16_t column, uint16_t row, uint16_t width, uint16_t height, uint8_t attribute) {
  TextScreenState& s = TextScreen();
  // The rectangle may reach the last row and column: a blanked screen leaves no stale cell at its edges.
  if (!s.active || row >= s.rows || column >= s.columns) return;
  if (row + height > s.rows) height = uint16_t(s.rows - row);
  if (column + width > s.columns) width = uint16_t(s.columns - column);
  for (uint16_t r = row; r < row + height; r++) {
    size_t base = size_t(r) * s.columns;
    // A wide glyph whose first cell lies left of the rectangle would be cut in half.
    if (column > 0 && width && IsWideChar(s.active->cells[base + column - 1]))
      s.active->cells[base + column - 1] = u' ';
    for (uint16_t c = column; c < column + width; c++) {
      s.active->cells[base + c] = u' ';
      s.active->attributes[base + c] = attribute;
    }
  }
}

void DrawBoxFrame(uint16_t column, uint16_t row, uint16_t width, uint16_t height) {
  if (!height || width < 2) return;
  TextScreenState& s = TextScreen();
  auto put = [&](uint16_t c, uint16_t r, efi::Char16 ch) {
    if (s.active && c < s.columns && r < s.rows) s.active->cells[size_t(r) * s.columns + c] = ch;
  };
  uint16_t right = uint16_t(column + width - 1), bottom = uint16_t(row + height - 1);
  for (uint16_t c = uint16_t(column + 1); c < right; c++)
    put(c, row, kFrameHorizontal), put(c, bottom, kFrameHorizontal);
  for (uint16_t r = uint16_t(row + 1); r < bottom; r++)
    put(column, r, kFrameVertical), put(right, r, kFrameVertical);
  put(column, row, kFrameTopLeft);
  put(right, row, kFrameTopRight);
  put(column, bottom, kFrameBottomLeft);
  put(right, bottom, kFrameBottomRight);
}

void DrawShadowBox(uint16_t column, uint16_t row, uint16_t width, uint16_t height, uint8_t attribute,
                   bool frame, bool shadow) {
  constexpr uint8_t kShadowAttribute = 0;  // black on black
  if (shadow) FillScreenRect(uint16_t(column + 2), uint16_t(row + 1), width, height, kShadowAttribute);
  FillScreenRect(column, row, width, height, attribute);
  if (frame && width) DrawBoxFrame(column, row, width, height);
}

}  // namespace engine
