#include "frontend/screens/hw_reading.h"

#include <string_view>

#include "engine/core/pool.h"
#include "frontend/board/hardware_info.h"
#include "frontend/palette.h"
#include "textui/text_routines.h"

namespace frontend {

std::optional<HwReadingLook> HwReadingLookOf(const char16_t* text, uint32_t normal) {
  if (!text) return std::nullopt;
  bool warning = std::u16string_view(text).find(board::kWarningColour) != std::u16string_view::npos;
  engine::PoolPtr<efi::Char16> plain(textui::StripColorEscapes(text));
  if (!plain) return std::nullopt;
  return HwReadingLook{std::u16string(plain.get()), warning ? palette::kWarning : normal};
}

}  // namespace frontend
