// The text screen: every text-mode drawing goes into the active buffer, and FlushTextScreen writes to the
// console only the rows, and within them the stretches, that changed since the last flush.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/uefi/base.h"

namespace engine {

inline constexpr size_t kTextScreenCells = 3100;  // 100 columns x 31 rows
inline constexpr uint16_t kDefaultTextColumns = 100, kDefaultTextRows = 31;
inline constexpr uint16_t kFallbackTextColumns = 80, kFallbackTextRows = 24;
inline constexpr uint32_t kActiveBufferSignature = 0x54434153;  // "SACT"
inline constexpr uint32_t kSavedBufferSignature = 0x56415353;   // "SSAV"
inline constexpr uint8_t kDefaultTextAttribute = 0x07;
inline constexpr uint8_t kBrightWhiteAttribute = 0x0F;
inline constexpr uint16_t kNoDirtyRow = 0xFFFF;
// Width markers that a text may carry; they take no cell.
inline constexpr efi::Char16 kNarrowMarker = 0xFFF0, kWideMarker = 0xFFF1;

struct TextScreenBuffer {
  uint32_t signature;
  uint8_t attributes[kTextScreenCells];
  efi::Char16 cells[kTextScreenCells];
};
static_assert(offsetof(TextScreenBuffer, cells) == 3104);

struct MessageArea {
  uint16_t top_row = 0, cursor_row = 0, cursor_column = 0, left_column = 0;
  uint16_t bottom_limit = 24, right_limit = 80;
  uint8_t attribute = kDefaultTextAttribute;
  bool started = false;
};

struct TextScreenState {
  TextScreenBuffer* active = nullptr;
  TextScreenBuffer* flushed = nullptr;
  uint16_t columns = kDefaultTextColumns, rows = kDefaultTextRows;
  uint16_t dirty_first = kNoDirtyRow, dirty_last = kNoDirtyRow;
  MessageArea message;
};
TextScreenState& TextScreen();
void FreeTextScreenBuffers();

// Buffers and console.
efi::Status AllocTextScreenBuffers(uint8_t attribute);
void ClearScreenBuffer();
void ClearTextScreen();
TextScreenBuffer* SaveScreenBuffer();
void RestoreScreenBuffer(TextScreenBuffer* copy);
// Extends the dirty range over the rows drawn.
void MarkRowsDirty(uint16_t top, uint16_t bottom);
void FlushTextScreen();
void FlushRowsPlain(uint16_t first, uint16_t last);
void SelectTextMode();
void RepackScreenRows(uint16_t new_columns);

// Drawing; attribute 0 keeps the attributes that are there.
inline constexpr uint8_t kAlignCenter = 0, kAlignRight = 2;
void WriteStringAt(uint16_t column, uint16_t row, const efi::Char16* text, uint8_t attribute);
void WriteAlignedString(uint16_t left, uint16_t right, uint16_t row, uint8_t alignment,
                        const efi::Char16* text, uint8_t attribute);
void WriteWrappedText(uint16_t column, uint16_t row, uint16_t width, uint16_t max_lines,
                      const efi::Char16* text, uint8_t attribute);
void FillScreenRect(uint16_t column, uint16_t row, uint16_t width, uint16_t height, uint8_t attribute);
void DrawBoxFrame(uint16_t column, uint16_t row, uint16_t width, uint16_t height);
void DrawShadowBox(uint16_t column, uint16_t row, uint16_t width, uint16_t height, uint8_t attribute,
                   bool frame, bool shadow);

// Text helpers.
efi::Char16* WrapTextToWidth(const efi::Char16* text, uint16_t width, uint16_t* line_count);
size_t CountCharsInWidth(const efi::Char16* text, size_t cells);
bool IsWideChar(efi::Char16 character);
inline constexpr size_t kColorEscapeBuffer = 24;
// Copies the text's last colour escape into a buffer of kColorEscapeBuffer bytes (cleared first); a text
// without one leaves the buffer as it was, so that a caller can carry the last escape seen so far.
void CaptureColorEscape(const efi::Char16* text, efi::Char16* buffer);
// Cells that a text takes on the screen: escapes and width markers take none.
size_t TextCells(const efi::Char16* text);
// The number at the start of the text in radix 10, 16 or 32 (decimal with an optional leading '-'); reading
// stops at the first other character, and any other radix gives 0. Nothing when the digits do not fit 64
// bits (for radix 32: a signed 64-bit number), rather than a value wrapped around.
std::optional<uint64_t> ParseNumber(const efi::Char16* text, unsigned radix);
void FormatTwoDigits(uint32_t value, efi::Char16* buffer);  // 10 characters

// The power-on message area.
efi::Status PrintPostMessage(const efi::Char16* text, bool new_line);
uint16_t ScrollMessageArea();
void MoveMessageAreaTo(uint16_t row);

}  // namespace engine
