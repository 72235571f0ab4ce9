// The dialogs' drawing on the setup core's text screen: cell writes clipped to the screen, lines of a text
// written by span, and the wrapping into line spans that the boxes size themselves by.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/text/screen.h"
#include "platform/uefi/base.h"

namespace textui {

inline constexpr uint16_t kMaxScreenColumns = engine::kDefaultTextColumns,
                          kMaxScreenRows = engine::kDefaultTextRows;
inline constexpr uint8_t kPlainAttribute = engine::kDefaultTextAttribute;
inline constexpr uint8_t kHighlightAttribute = engine::kBrightWhiteAttribute;
inline constexpr int kKeepAttribute = -1;  // write characters, keep the cells' attributes

using engine::FlushTextScreen;
using engine::TextScreenBuffer;

// The screen's size in cells.
uint16_t ScreenColumns();
uint16_t ScreenRows();

void MarkRowsDirty(int first, int last);
void MarkScreenDirty();
TextScreenBuffer* SaveScreenBuffer();                  // a pool copy of the active buffer, null on failure
void RestoreScreenBuffer(TextScreenBuffer** saved);    // copies it back, flushes, frees it
void CopyScreenBuffer(const TextScreenBuffer* saved);  // copies it back and keeps it

// Drawing; everything is clipped to the screen.
void PutCell(int column, int row, efi::Char16 c, int attribute);
// Writes the characters that fit in `max_cells` cells (negative: to the screen edge), a wide glyph taking
// two; returns the cells written.
int WriteStringAt(int column, int row, const efi::Char16* text, int attribute, int max_cells = -1);
enum class Justify : uint8_t { Centre = 0, Left = 1, Right = 2 };
void WriteAlignedString(int left, int right, int row, const efi::Char16* text, size_t length, Justify justify,
                        int attribute);
void FillScreenRect(int column, int row, int width, int height, efi::Char16 c, int attribute);
// The cells that the first `length` characters of a text take (a wide glyph takes two).
size_t SpanCells(const efi::Char16* text, size_t length);
void DrawBoxFrame(int column, int row, int width, int height, int attribute);
void DrawShadowBox(int column, int row, int width, int height, uint8_t attribute, bool frame, bool shadow);
void ClearTextScreen(uint8_t attribute);

// Splits a text into lines of at most `width` cells (a wide glyph takes two) at CR, LF or CR LF, breaking
// long lines at the last blank (or mid-word when there is none). Returns the line count (at most
// `max_lines`).
struct TextLine {
  size_t start, length;
};
size_t WrapText(const efi::Char16* text, size_t width, TextLine* lines, size_t max_lines);
// Widest line in cells (a wide glyph takes two) of a text split at line ends only.
size_t TextMaxLineWidth(const efi::Char16* text);

namespace glyph {
inline constexpr efi::Char16 kHorizontal = 0x2500, kVertical = 0x2502, kDownRight = 0x250C,
                             kDownLeft = 0x2510, kUpRight = 0x2514, kUpLeft = 0x2518, kVerticalRight = 0x251C,
                             kVerticalLeft = 0x2524, kFullBlock = 0x2588, kLightShade = 0x2591,
                             kUpArrow = 0x25B2, kDownArrow = 0x25BC;
}  // namespace glyph

}  // namespace textui
