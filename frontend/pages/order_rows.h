// The rows of the boot and driver option lists on a form page. A one-of under the condition of the boot or
// driver option count (the list's special record) stands for a whole list:
// - on BootOrder or DriverOrder, one row per position, each offering every option and "Disabled"; a choice
//   becomes the whole new order in the variable cache;
// - on the delete lists, one row whose first option is the question's own ("nothing") and then every
//   option; choosing one removes that option at once (its variable goes at the next save).
// - on the legacy device order, one row per device of the legacy group chosen last, each offering the
//   group's devices and "Disabled"; the rows edit that group's index list inside the legacy device order.
// The language question is one row too: its options are the platform's languages, not the form's, since the
// cache holds the language as its place in the platform's list.
//
// A link under the condition of the legacy group count stands for one link per legacy group, titled by the
// group's device type; following one makes its group the one that the device order rows edit.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/data/setup_data.h"
#include "engine/forms/special_controls.h"
#include "gui/toolkit/control/value_types.h"
#include "platform/uefi/base.h"

namespace frontend::pages {

enum class OptionListRows : uint8_t {
  None,
  BootOrder,
  DriverOrder,
  BootDelete,
  DriverDelete,
  Language,
  BbsOrder
};
inline constexpr uint16_t kNoListElement = 0xFFFF;

OptionListRows OptionListRowsOf(const engine::SetupControlRecord& question);
// How many rows the list question stands for now.
uint16_t OptionListRowCount(const engine::SetupControlRecord& question);
// The question's prompt with its number placeholder ("%d") replaced by the element's place from 1.
std::u16string OptionListRowPrompt(const engine::SetupControlRecord& question, uint16_t element);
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
// Makes the group of link `element` the one that the device order rows edit.
void ChooseLegacyGroupLink(uint16_t element);

}  // namespace frontend::pages
