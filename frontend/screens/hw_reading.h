// How the screens show a hardware-information text: without its colour escapes, and as a whole in the
// warning colour when the text marks its reading as outside the normal range.
#pragma once
#include <cstdint>
#include <string_view>

#include "gui/toolkit/text/text_label.h"

namespace frontend {

// Shows `prefix` and `text` on `label`, in `palette::kWarning` when the text carries the warning colour and
// in `normal` otherwise; only what changed is set again. False, and the label left as it was, without a text
// (or without the memory to read it).
bool ShowHwReading(gui::CTextLabel& label, std::u16string_view prefix, const char16_t* text, uint32_t normal);

}  // namespace frontend
