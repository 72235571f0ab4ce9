// The text-mode password box shared by the power-on, setup-entry and drive password prompts: a framed box
// with a title, messages in its input line, and a masked line read by polling the keys (the prompts may run
// inside a notification, where waiting on an event is refused).
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/uefi/simple_text.h"

namespace boot::prompt {

inline constexpr size_t kLongestMaskedLine = 64;

struct Box {
  uint64_t input_column = 0, input_row = 0;
  size_t width = 0;
};

efi::SimpleTextOutput* ConOut();
void WipeBytes(void* bytes, size_t size);
size_t TextCells(const efi::Char16* text);
void FillLine(uint64_t column, uint64_t row, size_t width, uint8_t attribute, const efi::Char16* text);
// Clears the screen to text mode and draws the box titled with own string `title_id`, at least `width` wide.
Box DrawPasswordBox(uint16_t title_id, size_t width);
// Own string `id` in the input line; with wait_for_enter it stays until Enter and is then cleared.
void ShowPasswordMessage(const Box& box, size_t width, uint16_t id, bool wait_for_enter);
// Reads at most `maximum` characters (and never more than capacity - 1) into `text`, shown as '*'. Esc wipes
// it and gives EFI_ABORTED; Enter gives EFI_SUCCESS.
efi::Status ReadMaskedLine(efi::Char16* text, size_t capacity, size_t maximum, const Box& box);

}  // namespace boot::prompt
