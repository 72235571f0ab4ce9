// The one-page view's shared look and names: its colours, its own texts, and the owner values by which its
// controls tell it about themselves.
#pragma once
#include <cstdint>
#include <string>

#include "frontend/palette.h"
#include "frontend/tree/item_model.h"
#include "resources/string_ids.h"

namespace frontend::one_page {

namespace colour {
inline constexpr uint32_t kBackdrop = 0xFF0F1318, kBand = 0xFF17202A, kPanel = 0xFF151B22, kText = 0xFFE6ECF2,
                          kDimText = 0xFF98A6B4, kAccent = 0xFF5FA8F0, kWarning = palette::kWarning,
                          kButton = 0xFF1D2630;
}

// A text of the program's own package in the current language.
inline std::u16string T(StringId id) { return ProgramString(uint16_t(id)); }

// The controls that tell the view about themselves, by owner value.
enum class ViewControl : uint64_t {
  kBootList = 1,
  kDramProfile,
  kTuningPrevious,
  kTuningNext,
  kTuningName,
  kSwitchAll,
  kClock,
  kLanguage,
  kFaq,
  kFanPage
};

}  // namespace frontend::one_page
