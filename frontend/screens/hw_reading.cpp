#include "frontend/screens/hw_reading.h"

#include <string>

#include "engine/core/pool.h"
#include "frontend/board/hardware_info.h"
#include "frontend/palette.h"
#include "gui/toolkit/core/widget.h"
#include "textui/text_routines.h"

namespace frontend {

bool ShowHwReading(gui::CTextLabel& label, std::u16string_view prefix, const char16_t* text,
                   uint32_t normal) {
  if (!text) return false;
  bool warning = std::u16string_view(text).find(board::kWarningColour) != std::u16string_view::npos;
  engine::PoolPtr<efi::Char16> plain(textui::StripColorEscapes(text));
  if (!plain) return false;
  std::u16string shown(prefix);
  shown += plain.get();
  uint32_t colour = warning ? palette::kWarning : normal;
  if (label.text() != shown) label.SetText(shown);
  if (label.widget()->foreground() != colour) label.widget()->SetForeground(colour);
  return true;
}

}  // namespace frontend
