// The rows of the boot and driver option lists and the language question on a form page: the list model
// is boot/options/option_list_rows.h, shared with the text setup screen; here are the values and ranges in
// the form the page's controls speak (an option index of 8 bytes, a one-of range).
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "boot/options/option_list_rows.h"
#include "engine/data/setup_data.h"
#include "engine/forms/special_controls.h"
#include "gui/toolkit/control/value_types.h"
#include "platform/uefi/base.h"

namespace frontend::pages {

using boot::kNoListElement;
using boot::OptionListRowCount;
using boot::OptionListRowPrompt;
using boot::OptionListRows;
using boot::OptionListRowsOf;

// The index of the element's current option (8 bytes), as a one-of control is bound to it.
std::vector<uint8_t> OptionListRowValue(const engine::SetupControlRecord& question, uint16_t element);
// The text of the element's current option (empty when it has none).
std::u16string OptionListRowText(const engine::SetupControlRecord& question, uint16_t element);
std::unique_ptr<gui::Constraints> OptionListRowRange(const engine::SetupControlRecord& question,
                                                     uint16_t element);
// What the row's one-of reported (an option index, 4 bytes at least). EFI_INVALID_PARAMETER for an index
// past its options.
efi::Status CommitOptionListRow(const engine::SetupControlRecord& question, uint16_t element,
                                std::span<const uint8_t> reported);

using engine::forms::IsLegacyGroupLinkTemplate;
// How many legacy group links the question stands for now.
uint16_t LegacyGroupLinkCount(const engine::SetupControlRecord& question);
// The title of link `element`: the priorities of the group's device type.
std::u16string LegacyGroupLinkTitle(uint16_t element);

}  // namespace frontend::pages
