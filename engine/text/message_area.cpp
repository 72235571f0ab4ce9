// The power-on message area: lines printed at power-on scroll within it, and once the power-on screen has
// placed it, every print is flushed at once.
#include <cstring>

#include "engine/context.h"
#include "engine/core/pool.h"
#include "engine/text/screen.h"

namespace engine {
namespace {

void BlankCells(size_t from, size_t count, uint8_t attribute, bool set_attribute) {
  TextScreenState& s = TextScreen();
  for (size_t i = 0; i < count && from + i < kTextScreenCells; i++) {
    s.active->cells[from + i] = u' ';
    if (set_attribute) s.active->attributes[from + i] = attribute;
  }
}

}  // namespace

uint16_t ScrollMessageArea() {
  TextScreenState& s = TextScreen();
  MessageArea& m = s.message;
  if (!s.active || m.top_row + 1 >= m.bottom_limit || m.bottom_limit > s.rows) return m.top_row;
  uint16_t left = m.left_column, right = m.right_limit < s.columns ? m.right_limit : s.columns;
  if (left >= right) return m.top_row;
  for (uint16_t row = m.top_row; row + 1 < m.bottom_limit; row++) {
    size_t to = size_t(row) * s.columns + left, from = size_t(row + 1) * s.columns + left;
    std::memmove(&s.active->cells[to], &s.active->cells[from], (right - left) * sizeof(efi::Char16));
    std::memmove(&s.active->attributes[to], &s.active->attributes[from], right - left);
  }
  BlankCells(size_t(m.bottom_limit - 1) * s.columns + left, right - left, 0, false);
  return m.bottom_limit;
}

efi::Status PrintPostMessage(const efi::Char16* text, bool new_line) {
  TextScreenState& s = TextScreen();
  MessageArea& m = s.message;
  if (!s.active || !text) return EFI_SUCCESS;
  if (new_line && m.cursor_row >= m.bottom_limit) {
    ScrollMessageArea();
    m.cursor_row = uint16_t(m.bottom_limit - 1);
    m.cursor_column = m.left_column;
  }
  uint16_t usable = new_line && m.right_limit < s.columns ? m.right_limit : s.columns;
  uint16_t row = m.cursor_row, column = m.cursor_column, last_row = row;
  const efi::Char16* p = text;
  for (;;) {
    const efi::Char16* end = p;
    while (*end && *end != u'\r' && *end != u'\n') end++;
    // Cut the piece to what fits; the rest continues on the next row at column 0.
    while (p < end) {
      if (new_line && row >= s.rows - 1) {
        uint16_t bottom = ScrollMessageArea();
        row = bottom ? uint16_t(bottom - 1) : 0;
      }
      size_t room = column < usable ? size_t(usable - column) : 0;
      size_t length = size_t(end - p);
      efi::Char16* piece = static_cast<efi::Char16*>(PoolAlloc((length + 1) * sizeof(efi::Char16)));
      if (!piece) return EFI_OUT_OF_RESOURCES;
      std::memcpy(piece, p, length * sizeof(efi::Char16));
      piece[length] = 0;
      size_t take = room ? CountCharsInWidth(piece, room) : 0;
      if (!take && column == 0) {
        FreePool(piece);  // not one character fits a whole row: the rest of the text is dropped
        // NOLINTNEXTLINE(clang-analyzer-deadcode.DeadStores): the rest of the text is consumed
        p = end;
        break;
      }
      piece[take] = 0;
      if (take) WriteStringAt(column, row, piece, m.attribute);
      column = uint16_t(column + TextCells(piece));
      FreePool(piece);
      last_row = row;
      p += take;
      if (p < end) {
        if (row + 1 >= s.rows && !new_line) break;
        row++, column = 0;
      }
    }
    if (!*end) break;
    if (end[0] == u'\r' && end[1] != u'\n') {
      column = 0;  // a lone CR returns to the start of the same row
      p = end + 1;
    } else {
      p = end + (end[0] == u'\r' ? 2 : 1);
      if (row + 1 < s.rows) row++;
      column = 0;
      last_row = row;
    }
    if (!*p) break;
  }
  if (m.started) {
    MarkRowsDirty(m.top_row, last_row);
    FlushTextScreen();
  }
  if (new_line) {
    m.cursor_row = uint16_t(last_row + 1 < s.rows ? last_row + 1 : s.rows);
    m.cursor_column = m.left_column;
  } else {
    m.cursor_row = last_row;
    if (m.cursor_row >= m.bottom_limit) {
      ScrollMessageArea();
      m.cursor_row = uint16_t(m.bottom_limit - 1);
    }
    m.cursor_column = uint16_t(s.columns ? column % s.columns : 0);
    if (column >= s.columns && m.cursor_row + 1 < s.rows) m.cursor_row++;
  }
  return EFI_SUCCESS;
}

void MoveMessageAreaTo(uint16_t row) {
  TextScreenState& s = TextScreen();
  MessageArea& m = s.message;
  if (!s.active) return;
  uint16_t lines = uint16_t(m.cursor_row - m.top_row + (m.cursor_column ? 1 : 0));
  if (!m.started) {
    if (row < s.rows && lines > s.rows - row) m.top_row = uint16_t(m.top_row + (lines - (s.rows - row)));
    if (row != m.top_row && row < s.rows) {
      int shift = int(row) - int(m.top_row);
      lines = uint16_t(m.cursor_row >= m.top_row ? m.cursor_row - m.top_row + (m.cursor_column ? 1 : 0) : 0);
      auto move_row = [&](int from, int to) {
        if (from < 0 || to < 0 || from >= s.rows || to >= s.rows) return;
        std::memmove(&s.active->cells[size_t(to) * s.columns], &s.active->cells[size_t(from) * s.columns],
                     s.columns * sizeof(efi::Char16));
        std::memmove(&s.active->attributes[size_t(to) * s.columns],
                     &s.active->attributes[size_t(from) * s.columns], s.columns);
        BlankCells(size_t(from) * s.columns, s.columns, kDefaultTextAttribute, true);
      };
      if (shift > 0)
        for (int i = lines - 1; i >= 0; i--) move_row(m.top_row + i, m.top_row + i + shift);
      else
        for (int i = 0; i < lines; i++) move_row(m.top_row + i, m.top_row + i + shift);
      m.top_row = row;
      m.cursor_row = uint16_t(int(m.cursor_row) + shift);
    }
    if (m.bottom_limit > s.rows) m.bottom_limit = s.rows;
    if (m.right_limit > s.columns) m.right_limit = s.columns;
  }
  m.started = true;
  if (lines) {
    MarkRowsDirty(m.top_row, uint16_t(m.top_row + lines - 1));
    FlushTextScreen();
  }
}

}  // namespace engine
