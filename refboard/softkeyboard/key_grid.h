// The keys of the board's on-screen keyboard and how they are drawn: a grid of cells, each key one cell wide
// or more, its sign drawn from a small bitmap font.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "platform/uefi/soft_keyboard.h"

namespace board {

struct Key {
  int32_t column, row, span;
  char16_t character;  // what the key types: a character, '\b' (Backspace), '\r' (Enter) or ' '
  const char* sign;    // what is drawn on it
};

class KeyGrid {
 public:
  static constexpr int32_t kCell = 40, kKeyWidth = 36, kKeyHeight = 30, kRowPitch = 34, kGap = 4;
  static constexpr uint32_t kBackground = 0xFFD0D4DC, kFace = 0xFFFFFFFF, kPressedFace = 0xFFF2B700,
                            kEdge = 0xFF8A93A6, kInk = 0xFF202020;

  void Select(efi::SoftKeyboardLayout layout);
  efi::SoftKeyboardLayout layout() const { return layout_; }
  uint32_t width() const { return width_; }
  uint32_t height() const { return height_; }
  // The key under a point of the keyboard image, or null.
  const Key* At(int32_t x, int32_t y) const;
  struct Box {
    int32_t x, y, width, height;
  };
  static Box BoxOf(const Key& key);
  // Draws the whole keyboard into `pixels` (width x height), the pressed key (if any) highlighted.
  void Draw(std::span<uint32_t> pixels, const Key* pressed) const;

 private:
  std::span<const Key> keys_;
  efi::SoftKeyboardLayout layout_ = efi::SoftKeyboardLayout::kNone;
  uint32_t width_ = 0, height_ = 0;
};

}  // namespace board
