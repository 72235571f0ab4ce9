#include "textui/text_screen.h"

#include <algorithm>
#include <cstring>

#include "engine/core/pool.h"

namespace textui {

uint16_t ScreenColumns() { return engine::TextScreen().columns; }
uint16_t ScreenRows() { return engine::TextScreen().rows; }

void MarkRowsDirty(int first, int last) {
  first = std::max(first, 0);
  last = std::min(last, int(ScreenRows()) - 1);
  if (first <= last) engine::MarkRowsDirty(uint16_t(first), uint16_t(last));
}
void MarkScreenDirty() { MarkRowsDirty(0, ScreenRows() - 1); }

TextScreenBuffer* SaveScreenBuffer() { return engine::SaveScreenBuffer(); }

void RestoreScreenBuffer(TextScreenBuffer** saved) {
  if (!saved || !*saved) return;
  engine::RestoreScreenBuffer(*saved);  // frees the copy
  *saved = nullptr;
}

void CopyScreenBuffer(const TextScreenBuffer* saved) {
  TextScreenBuffer* active = engine::TextScreen().active;
  if (!saved || !active) return;
  std::memcpy(active->attributes, saved->attributes, sizeof active->attributes);
  std::memcpy(active->cells, saved->cells, sizeof active->cells);
  MarkScreenDirty();
}

namespace {

// Cells that one character takes: a wide glyph takes its own and the one to its right.
int CharCells(efi::Char16 c) { return engine::IsWideChar(c) ? 2 : 1; }

// The characters of the first `length` of a text that fit in `cells` cells, and the cells they take.
struct Span {
  size_t chars;
  int cells;
};
Span FitCells(const efi::Char16* text, size_t length, int cells) {
  Span span{0, 0};
  for (; span.chars < length && text[span.chars]; span.chars++) {
    int w = CharCells(text[span.chars]);
    if (span.cells + w > cells) break;
    span.cells += w;
  }
  return span;
}

}  // namespace

size_t SpanCells(const efi::Char16* text, size_t length) {
  return text ? size_t(FitCells(text, length, INT32_MAX).cells) : 0;
}

void PutCell(int column, int row, efi::Char16 c, int attribute) {
  engine::TextScreenState& s = engine::TextScreen();
  if (!s.active || column < 0 || row < 0 || column >= s.columns || row >= s.rows) return;
  size_t cell = size_t(row) * s.columns + size_t(column);
  if (cell >= engine::kTextScreenCells) return;
  // A character written over the right half of a wide glyph takes the whole glyph away.
  if (column > 0 && engine::IsWideChar(s.active->cells[cell - 1])) s.active->cells[cell - 1] = u' ';
  s.active->cells[cell] = c;
  if (attribute != kKeepAttribute) s.active->attributes[cell] = uint8_t(attribute);
  // A wide glyph covers the next cell as well: it gets the glyph's attribute, and a glyph that stood there
  // is gone. At the last column there is no next cell: the glyph gives way to a blank.
  if (CharCells(c) == 2) {
    if (column + 1 >= s.columns) {
      s.active->cells[cell] = u' ';
      return;
    }
    s.active->cells[cell + 1] = u' ';
    if (attribute != kKeepAttribute) s.active->attributes[cell + 1] = uint8_t(attribute);
  }
}

int WriteStringAt(int column, int row, const efi::Char16* text, int attribute, int max_cells) {
  if (!text) return 0;
  int room = ScreenColumns() - column;
  if (max_cells >= 0) room = std::min(room, max_cells);
  Span span = FitCells(text, SIZE_MAX, std::max(room, 0));
  for (size_t i = 0, at = 0; i < span.chars; at += size_t(CharCells(text[i])), i++)
    PutCell(column + int(at), row, text[i], attribute);
  return span.cells;
}

void WriteAlignedString(int left, int right, int row, const efi::Char16* text, size_t length, Justify justify,
                        int attribute) {
  int room = right - left;
  if (!text || room <= 0) return;
  Span span = FitCells(text, length, room);
  int column = justify == Justify::Left    ? left
               : justify == Justify::Right ? right - span.cells
                                           : left + (room - span.cells) / 2;
  for (size_t i = 0, at = 0; i < span.chars; at += size_t(CharCells(text[i])), i++)
    PutCell(column + int(at), row, text[i], attribute);
}

void FillScreenRect(int column, int row, int width, int height, efi::Char16 c, int attribute) {
  for (int r = row; r < row + height; r++)
    for (int k = column; k < column + width; k++) PutCell(k, r, c, attribute);
}

void DrawBoxFrame(int column, int row, int width, int height, int attribute) {
  if (width < 2 || height < 2) return;
  int right = column + width - 1, bottom = row + height - 1;
  for (int k = column + 1; k < right; k++) {
    PutCell(k, row, glyph::kHorizontal, attribute);
    PutCell(k, bottom, glyph::kHorizontal, attribute);
  }
  for (int r = row + 1; r < bottom; r++) {
    PutCell(column, r, glyph::kVertical, attribute);
    PutCell(right, r, glyph::kVertical, attribute);
  }
  PutCell(column, row, glyph::kDownRight, attribute);
  PutCell(right, row, glyph::kDownLeft, attribute);
  PutCell(column, bottom, glyph::kUpRight, attribute);
  PutCell(right, bottom, glyph::kUpLeft, attribute);
}

void DrawShadowBox(int column, int row, int width, int height, uint8_t attribute, bool frame, bool shadow) {
  if (column < 0 || row < 0 || width <= 0 || height <= 0) return;
  engine::DrawShadowBox(uint16_t(column), uint16_t(row), uint16_t(width), uint16_t(height), attribute, frame,
                        shadow);
  MarkRowsDirty(row, row + height);
}

void ClearTextScreen(uint8_t) { engine::ClearTextScreen(); }

size_t WrapText(const efi::Char16* text, size_t width, TextLine* lines, size_t max_lines) {
  if (!text || width == 0 || max_lines == 0) return 0;
  size_t count = 0, i = 0;
  while (text[i] && count < max_lines) {
    size_t start = i, end = i, last_blank = 0, cells = 0;
    bool blank_seen = false;
    while (text[end] && text[end] != u'\r' && text[end] != u'\n') {
      size_t w = size_t(CharCells(text[end]));
      // A glyph wider than the whole line still takes a line of its own.
      if (cells + w > width && end > start) break;
      if (text[end] == u' ') {
        last_blank = end;
        blank_seen = true;
      }
      cells += w;
      end++;
    }
    size_t next = end;
    if (text[end] && text[end] != u'\r' && text[end] != u'\n' && blank_seen) {
      end = last_blank;
      next = last_blank + 1;
    } else if (text[end] == u'\r') {
      next = end + 1 + (text[end + 1] == u'\n');
    } else if (text[end] == u'\n') {
      next = end + 1;
    }
    lines[count++] = {start, end - start};
    i = next;
  }
  return count;
}

size_t TextMaxLineWidth(const efi::Char16* text) {
  size_t widest = 0, current = 0;
  for (size_t i = 0; text && text[i]; i++) {
    if (text[i] == u'\r' || text[i] == u'\n') {
      current = 0;
      continue;
    }
    current += size_t(CharCells(text[i]));
    widest = std::max(widest, current);
  }
  return widest;
}

}  // namespace textui
