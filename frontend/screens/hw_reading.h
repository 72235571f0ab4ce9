// How the screens show a hardware-information text: without its colour escapes, and as a whole in the
// warning colour when the text marks its reading as outside the normal range.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace frontend {

struct HwReadingLook {
  std::u16string text;
  uint32_t colour;
};
// The text without its escapes, in `palette::kWarning` when it carries the warning colour and in `normal`
// otherwise; nothing without a text (or without the memory to read it).
std::optional<HwReadingLook> HwReadingLookOf(const char16_t* text, uint32_t normal);

}  // namespace frontend
