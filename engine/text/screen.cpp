#include <cstring>

#include "engine/context.h"
#include "engine/core/pool.h"
#include "engine/text/screen.h"
#include "platform/system.h"
#include "platform/uefi/simple_text.h"

namespace engine {
namespace {

// A stretch of one attribute longer than this is looked at more closely before it is written.
constexpr uint16_t kShortRun = 10;

efi::SimpleTextOutput* Console() {
  efi::SystemTable* table = platform::Sys().table;
  return table ? table->con_out : nullptr;
}

// Writes cells [from, to) of a row as one string, tracking where the console's cursor stands.
struct RowWriter {
  efi::SimpleTextOutput* out;
  TextScreenState& s;
  efi::Char16* line;
  int64_t attribute = -1;
  uint16_t cursor_column = 0xFFFF, cursor_row = 0xFFFF;

  void Write(uint16_t row, uint16_t from, uint16_t to) {
    // A character in the bottom-right cell moves the console's cursor past its end, and the console
    // scrolls every row up by one: the screen would no longer be what the flushed copy says. That cell is
    // never written.
    if (row + 1 >= s.rows && to >= s.columns) to = uint16_t(s.columns - 1);
    if (from >= to) return;
    size_t base = size_t(row) * s.columns;
    uint8_t a = s.active->attributes[base + from];
    if (a != attribute) {
      efi::Ignore(out->SetAttribute(out, a));
      attribute = a;
    }
    if (cursor_row != row || cursor_column != from) efi::Ignore(out->SetCursorPosition(out, from, row));
    size_t n = 0;
    uint16_t cells = 0;
    for (uint16_t c = from; c < to; c++) {
      efi::Char16 ch = s.active->cells[base + c];
      line[n++] = ch;
      if (IsWideChar(ch) && c + 1 < to) c++, cells++;
      cells++;
    }
    line[n] = 0;
    efi::Ignore(out->OutputString(out, line));
    cursor_column = uint16_t(from + cells);
    cursor_row = row;
    if (cursor_column >= s.columns) cursor_column = 0, cursor_row = uint16_t(row + 1);
  }
};

}  // namespace

TextScreenState& TextScreen() { return Ctx().text; }

void FreeTextScreenBuffers() {
  TextScreenState& s = TextScreen();
  efi::Ignore(FreePoolAndClear(&s.active));
  efi::Ignore(FreePoolAndClear(&s.flushed));
}

efi::Status AllocTextScreenBuffers(uint8_t) {
  TextScreenState& s = TextScreen();
  FreeTextScreenBuffers();
  s.flushed = static_cast<TextScreenBuffer*>(PoolAllocZero(sizeof(TextScreenBuffer)));
  s.active = static_cast<TextScreenBuffer*>(PoolAlloc(sizeof(TextScreenBuffer)));
  if (!s.flushed || !s.active) {
    FreeTextScreenBuffers();
    return EFI_OUT_OF_RESOURCES;
  }
  ClearScreenBuffer();
  return EFI_SUCCESS;
}

void ClearScreenBuffer() {
  TextScreenBuffer* b = TextScreen().active;
  if (!b) return;
  b->signature = kActiveBufferSignature;
  std::memset(b->attributes, kDefaultTextAttribute, sizeof b->attributes);
  for (auto& c : b->cells) c = u' ';
}

void ClearTextScreen() {
  TextScreenState& s = TextScreen();
  ClearScreenBuffer();
  if (efi::SimpleTextOutput* out = Console()) {
    efi::Ignore(out->EnableCursor(out, false));
    efi::Ignore(out->SetAttribute(out, kDefaultTextAttribute));
    efi::Ignore(out->ClearScreen(out));
    // The console is blank now: the flushed copy says so, or text drawn again would never be sent.
    if (s.flushed) {
      s.flushed->signature = kActiveBufferSignature;
      std::memset(s.flushed->attributes, kDefaultTextAttribute, sizeof s.flushed->attributes);
      for (auto& c : s.flushed->cells) c = u' ';
    }
  }
  MarkRowsDirty(0, uint16_t(s.rows - 1));
}

TextScreenBuffer* SaveScreenBuffer() {
  TextScreenState& s = TextScreen();
  if (!s.active) return nullptr;
  auto* copy = static_cast<TextScreenBuffer*>(PoolAlloc(sizeof(TextScreenBuffer)));
  if (!copy) return nullptr;
  std::memcpy(copy, s.active, sizeof *copy);
  copy->signature = kSavedBufferSignature;
  return copy;
}

void RestoreScreenBuffer(TextScreenBuffer* copy) {
  TextScreenState& s = TextScreen();
  if (!copy || copy->signature != kSavedBufferSignature || !s.active || !s.flushed) return;
  std::memset(s.active, 0, sizeof *s.active);
  std::memset(s.flushed, 0, sizeof *s.flushed);
  std::memcpy(s.active, copy, sizeof *copy);
  s.active->signature = kActiveBufferSignature;
  MarkRowsDirty(0, uint16_t(s.rows - 1));
  FlushTextScreen();
  FreePool(copy);
}

void MarkRowsDirty(uint16_t top, uint16_t bottom) {
  TextScreenState& s = TextScreen();
  if (s.dirty_first == kNoDirtyRow || top < s.dirty_first) s.dirty_first = top;
  if (s.dirty_last == kNoDirtyRow || bottom > s.dirty_last) s.dirty_last = bottom;
}

void FlushRowsPlain(uint16_t first, uint16_t last) {
  TextScreenState& s = TextScreen();
  efi::SimpleTextOutput* out = Console();
  if (!out || !s.active) return;
  efi::Ignore(out->SetCursorPosition(out, 0, first));
  int attribute = -1;
  for (uint16_t row = first; row <= last && row < s.rows; row++)
    for (uint16_t c = 0; c < s.columns && !(row + 1 == s.rows && c + 1 == s.columns); c++) {
      size_t cell = size_t(row) * s.columns + c;
      if (s.active->attributes[cell] != attribute) {
        attribute = s.active->attributes[cell];
        efi::Ignore(out->SetAttribute(out, uint64_t(attribute)));
      }
      efi::Char16 one[2] = {s.active->cells[cell], 0};
      efi::Ignore(out->OutputString(out, one));
      if (IsWideChar(one[0])) c++;
    }
}

void FlushTextScreen() {
  TextScreenState& s = TextScreen();
  efi::SimpleTextOutput* out = Console();
  if (s.dirty_first == kNoDirtyRow || s.dirty_last == kNoDirtyRow || !out || !s.active || !s.flushed ||
      s.dirty_first >= s.rows)
    return;
  uint16_t first = s.dirty_first, last = s.dirty_last;
  if (first > last) std::swap(first, last);
  if (last >= s.rows) last = uint16_t(s.rows - 1);
  auto* line = static_cast<efi::Char16*>(PoolAlloc((size_t(s.columns) + 1) * sizeof(efi::Char16)));
  if (!line) {
    FlushRowsPlain(first, last);
  } else {
    RowWriter w{out, s, line};
    for (uint16_t row = first; row <= last; row++) {
      size_t base = size_t(row) * s.columns;
      const uint8_t* a = s.active->attributes + base;
      const uint8_t* fa = s.flushed->attributes + base;
      const efi::Char16* c = s.active->cells + base;
      const efi::Char16* fc = s.flushed->cells + base;
      if (!std::memcmp(a, fa, s.columns) && !std::memcmp(c, fc, s.columns * sizeof(efi::Char16))) continue;
      efi::Ignore(out->EnableCursor(out, false));
      // Cells at which a character starts (the second cell of a wide glyph is not one).
      auto starts = [&](uint16_t i) { return i == 0 || !IsWideChar(c[i - 1]); };
      for (uint16_t start = 0; start < s.columns;) {
        uint16_t end = start;
        while (end < s.columns && a[end] == a[start]) end++;
        uint16_t length = uint16_t(end - start);
        if (length <= kShortRun) {
          w.Write(row, start, end);
          start = end;
          continue;
        }
        bool attributes_changed = std::memcmp(a + start, fa + start, length) != 0;
        int first_changed = -1, last_changed = -1;
        for (uint16_t i = start; i < end; i++)
          if (starts(i) && c[i] != fc[i]) {
            if (first_changed < 0) first_changed = i;
            last_changed = i;
          }
        if (!attributes_changed && first_changed < 0) {
          start = end;
          continue;
        }
        if (attributes_changed) {
          w.Write(row, start, end);
          start = end;
          continue;
        }
        if (first_changed - start > kShortRun) {
          start = uint16_t(first_changed);  // skip the unchanged head, look again from the change
          continue;
        }
        if (end - last_changed > kShortRun) {
          uint16_t stop = uint16_t(last_changed + 1);
          if (IsWideChar(c[last_changed]) && stop < end) stop++;
          w.Write(row, start, stop);
          start = stop;
          continue;
        }
        w.Write(row, start, end);
        start = end;
      }
    }
    FreePool(line);
  }
  for (uint16_t row = first; row <= last; row++) {
    size_t base = size_t(row) * s.columns;
    std::memcpy(s.flushed->attributes + base, s.active->attributes + base, s.columns);
    std::memcpy(s.flushed->cells + base, s.active->cells + base, s.columns * sizeof(efi::Char16));
  }
  s.dirty_first = s.dirty_last = kNoDirtyRow;
}

void SelectTextMode() {
  TextScreenState& s = TextScreen();
  efi::SimpleTextOutput* out = Console();
  if (!out) return;
  efi::Ignore(out->Reset(out, false));
  int32_t modes = out->mode ? out->mode->max_mode : 0;
  for (int32_t m = 0; m < modes; m++) {
    uint64_t columns = 0, rows = 0;
    if (efi::IsError(out->QueryMode(out, uint64_t(m), &columns, &rows))) continue;
    if (columns == s.columns && rows == s.rows) {
      if (!efi::IsError(out->SetMode(out, uint64_t(m)))) return;
      break;
    }
  }
  s.columns = kFallbackTextColumns;
  s.rows = kFallbackTextRows;
  efi::Ignore(out->SetMode(out, 0));
}

void RepackScreenRows(uint16_t new_columns) {
  TextScreenState& s = TextScreen();
  if (!s.active || new_columns >= s.columns || !new_columns) return;
  uint16_t rows = s.message.cursor_row;
  for (uint16_t row = 0; row < rows && row < s.rows; row++) {
    std::memmove(s.active->attributes + size_t(row) * new_columns,
                 s.active->attributes + size_t(row) * s.columns, new_columns);
    std::memmove(s.active->cells + size_t(row) * new_columns, s.active->cells + size_t(row) * s.columns,
                 new_columns * sizeof(efi::Char16));
  }
  for (size_t cell = size_t(rows) * new_columns; cell < kTextScreenCells; cell++)
    s.active->cells[cell] = u' ';
}

}  // namespace engine
