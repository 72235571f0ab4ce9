// The attribute sets of a form page's nodes, in design units of a 1024 x 768 screen: white text on the
// page's own picture, grey for what is grayed out, rows that light up under the focus and the pointer. The
// page's builder gives each node its set by the node's key; the sets of the value controls sit in the same
// table.
#pragma once
#include <cstdint>
#include <span>

#include "frontend/tree/layout_table.h"

namespace frontend::pages {

// The form pages' table (the sets one after another, ended by kEndOfSets).
std::span<const frontend::AttributeSetRow> FormPageSets();

// The small font of the board's form of small print.
inline constexpr efi::Guid kSmallFontGuid = efi::MakeGuid("F1D5B606-ABF8-4DD1-93F3-165EFB07C8A1");

// Design sizes of a form page.
namespace page_metrics {
// The page stands under the frame's page title, which takes the top of the page area.
inline constexpr int32_t kPageTop = 56, kPageWidth = 837, kPageHeight = 466 - kPageTop;
inline constexpr int32_t kListTop = 5;
// A row places its parts from (kPromptLeft, kRowInset) one after another; the prompt column is as wide for
// every row, readout boxes included, so the values stand in one column.
inline constexpr int32_t kRowWidth = 816, kPromptLeft = 50, kRowInset = 5, kPromptWidth = 500;
inline constexpr int32_t kControlHeight = 25, kRowHeight = 2 * kRowInset + kControlHeight;
inline constexpr int32_t kValueLeft = kPromptLeft + kPromptWidth, kValueWidth = 250;
}  // namespace page_metrics

}  // namespace frontend::pages
