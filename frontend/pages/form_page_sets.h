// The attribute sets of a form page's nodes, in design units of a 1024 x 768 screen: one dark style for
// every row, prompt and value control. The page's builder gives each node its set by the node's key.
#pragma once
#include <cstdint>
#include <span>

#include "frontend/tree/layout_table.h"

namespace frontend::pages {

// The form pages' table (the sets one after another, ended by kEndOfSets).
std::span<const frontend::AttributeSetRow> FormPageSets();

// The small font of the board's form of small print.
inline constexpr efi::Guid kSmallFontGuid = efi::MakeGuid("F1D5B606-ABF8-4DD1-93F3-165EFB07C8A1");

// Design sizes of a form page's rows.
namespace page_metrics {
inline constexpr int32_t kRowWidth = 668, kRowHeight = 34, kTallRowHeight = 52, kStatementHeight = 28,
                         kSmallStatementHeight = 22, kSeparatorHeight = 12;
inline constexpr int32_t kPromptLeft = 12, kPromptWidth = 372, kValueLeft = 392, kValueWidth = 264;
inline constexpr int32_t kControlHeight = 26, kToggleWidth = 64, kArrowWidth = 16;
inline constexpr int32_t kReadoutLeft = 232, kReadoutWidth = 72;
}  // namespace page_metrics

}  // namespace frontend::pages
