#include "textui/text_screen.h"

#include <algorithm>
#include <cstring>

#include "engine/core/pool.h"
#include "platform/system.h"
#include "platform/uefi/simple_text.h"

namespace textui {
namespace {

TextScreenBuffer active;
TextScreenBuffer flushed;
bool flushed_known = false;
int dirty_first = kMaxScreenRows, dirty_last = -1;

efi::SimpleTextOutput* Console() {
  efi::SystemTable* t = platform::Sys().table;
  return t ? t->con_out : nullptr;
}

void QuerySize(uint16_t* columns, uint16_t* rows) {
  *columns = kMaxScreenColumns;
  *rows = kMaxScreenRows;
  efi::SimpleTextOutput* out = Console();
  if (!out || !out->mode) return;
  uint64_t c = 0, r = 0;
  if (efi::IsError(out->QueryMode(out, uint64_t(out->mode->mode), &c, &r))) return;
  *columns = uint16_t(std::min<uint64_t>(c, kMaxScreenColumns));
  *rows = uint16_t(std::min<uint64_t>(r, kMaxScreenRows));
}

}  // namespace

uint16_t ScreenColumns() {
  uint16_t c, r;
  QuerySize(&c, &r);
  return c;
}
uint16_t ScreenRows() {
  uint16_t c, r;
  QuerySize(&c, &r);
  return r;
}

TextScreenBuffer& ActiveScreen() { return active; }

void MarkRowsDirty(int first, int last) {
  first = std::max(first, 0);
  last = std::min(last, int(kMaxScreenRows) - 1);
  if (first > last) return;
  dirty_first = std::min(dirty_first, first);
  dirty_last = std::max(dirty_last, last);
}
void MarkScreenDirty() { MarkRowsDirty(0, kMaxScreenRows - 1); }
void ForgetFlushedScreen() { flushed_known = false; }

void FlushTextScreen() {
  efi::SimpleTextOutput* out = Console();
  if (!out || dirty_last < 0) return;
  uint16_t columns, rows;
  QuerySize(&columns, &rows);
  int last_row = std::min(dirty_last, int(rows) - 1);
  efi::Char16 run[kMaxScreenColumns + 1];
  for (int r = dirty_first; r <= last_row; r++) {
    // The bottom-right cell is never written: the console would scroll.
    int width = r == rows - 1 ? columns - 1 : columns;
    int c = 0;
    while (c < width) {
      if (flushed_known && active.chars[r][c] == flushed.chars[r][c] &&
          active.attributes[r][c] == flushed.attributes[r][c]) {
        c++;
        continue;
      }
      uint8_t attribute = active.attributes[r][c];
      int n = 0;
      while (c + n < width && active.attributes[r][c + n] == attribute) {
        efi::Char16 ch = active.chars[r][c + n];
        run[n] = ch ? ch : u' ';
        n++;
      }
      run[n] = 0;
      efi::Ignore(out->SetAttribute(out, attribute));
      efi::Ignore(out->SetCursorPosition(out, uint64_t(c), uint64_t(r)));
      efi::Ignore(out->OutputString(out, run));
      c += n;
    }
  }
  std::memcpy(flushed.chars[dirty_first], active.chars[dirty_first],
              sizeof(active.chars[0]) * size_t(dirty_last - dirty_first + 1));
  std::memcpy(flushed.attributes[dirty_first], active.attributes[dirty_first],
              sizeof(active.attributes[0]) * size_t(dirty_last - dirty_first + 1));
  if (dirty_first == 0 && dirty_last == kMaxScreenRows - 1) flushed_known = true;
  dirty_first = kMaxScreenRows;
  dirty_last = -1;
}

TextScreenBuffer* SaveScreenBuffer() {
  auto* copy = static_cast<TextScreenBuffer*>(engine::PoolAlloc(sizeof(TextScreenBuffer)));
  if (copy) std::memcpy(copy, &active, sizeof(active));
  return copy;
}

void CopyScreenBuffer(const TextScreenBuffer* saved) {
  if (!saved) return;
  std::memcpy(&active, saved, sizeof(active));
  MarkScreenDirty();
}

void RestoreScreenBuffer(TextScreenBuffer** saved) {
  if (!saved || !*saved) return;
  CopyScreenBuffer(*saved);
  efi::Ignore(engine::FreePoolAndClear(saved));
}

void PutCell(int column, int row, efi::Char16 c, int attribute) {
  if (column < 0 || row < 0 || column >= kMaxScreenColumns || row >= kMaxScreenRows) return;
  active.chars[row][column] = c;
  if (attribute != kKeepAttribute) active.attributes[row][column] = uint8_t(attribute);
}

int WriteStringAt(int column, int row, const efi::Char16* text, int attribute, int max_cells) {
  if (!text) return 0;
  int n = 0;
  for (; text[n] && (max_cells < 0 || n < max_cells) && column + n < kMaxScreenColumns; n++)
    PutCell(column + n, row, text[n], attribute);
  return n;
}

void WriteAlignedString(int left, int right, int row, const efi::Char16* text, size_t length, Justify justify,
                        int attribute) {
  int room = right - left;
  if (!text || room <= 0) return;
  int n = int(std::min<size_t>(length, size_t(room)));
  int column = justify == Justify::Left    ? left
               : justify == Justify::Right ? right - n
                                           : left + (room - n) / 2;
  for (int i = 0; i < n; i++) PutCell(column + i, row, text[i], attribute);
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
  FillScreenRect(column, row, width, height, u' ', attribute);
  if (frame) DrawBoxFrame(column, row, width, height, attribute);
  if (shadow) {
    FillScreenRect(column + width, row + 1, 1, height, u' ', kPlainAttribute & 0x0F);
    FillScreenRect(column + 1, row + height, width, 1, u' ', kPlainAttribute & 0x0F);
  }
  MarkRowsDirty(row, row + height);
}

void ClearTextScreen(uint8_t attribute) {
  FillScreenRect(0, 0, kMaxScreenColumns, kMaxScreenRows, u' ', attribute);
  MarkScreenDirty();
}

size_t WrapText(const efi::Char16* text, size_t width, TextLine* lines, size_t max_lines) {
  if (!text || width == 0 || max_lines == 0) return 0;
  size_t count = 0, i = 0;
  while (text[i] && count < max_lines) {
    size_t start = i, end = i, last_blank = 0;
    bool blank_seen = false;
    while (text[end] && text[end] != u'\r' && text[end] != u'\n' && end - start < width) {
      if (text[end] == u' ') {
        last_blank = end;
        blank_seen = true;
      }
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
    widest = std::max(widest, ++current);
  }
  return widest;
}

size_t CountTextLines(const efi::Char16* text) {
  if (!text) return 0;
  size_t lines = 1;
  for (size_t i = 0; text[i]; i++) {
    if (text[i] == u'\n') lines++;
    if (text[i] == u'\r' && text[i + 1] != u'\n') lines++;
  }
  return lines;
}

}  // namespace textui
