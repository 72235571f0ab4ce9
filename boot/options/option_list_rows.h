// The rows of the boot and driver option lists on a setup page, as both setup screens show them. A one-of
// under the condition of the boot or driver option count (the list's special record) stands for a whole
// list:
// - on BootOrder or DriverOrder, one row per position, each offering every option and "Disabled"; a choice
//   becomes the whole new order in the variable cache;
// - on the delete lists, one row whose first option is the question's own ("nothing") and then every
//   option; choosing one removes that option at once (its variable goes at the next save).
// - on the legacy device order, one row per device of the legacy group chosen last, each offering the
//   group's devices and "Disabled"; the rows edit that group's index list inside the legacy device order.
// The language question is one row too: its options are the platform's languages, not the form's, since the
// cache holds the language as its place in the platform's list.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/data/setup_data.h"
#include "platform/uefi/base.h"
#include "platform/uefi/hii.h"

namespace boot {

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

// One option a row offers: its text (and where that text lives) and the value it stands for.
struct OptionListRowOption {
  std::u16string text;
  efi::StringId text_id;
  efi::HiiHandle package;
  uint64_t value;
};

OptionListRows OptionListRowsOf(const engine::SetupControlRecord& question);
// The first u16 of the variable that the list question's condition tests: the number of its elements.
uint16_t ListElementCount(const engine::SetupControlRecord& question);
// How many rows the list question stands for now.
uint16_t OptionListRowCount(const engine::SetupControlRecord& question);
// The question's prompt with its number placeholder ("%d") replaced by the element's place from 1.
std::u16string OptionListRowPrompt(const engine::SetupControlRecord& question, uint16_t element);
// The options the element's row offers, in order (empty when they cannot be built).
std::vector<OptionListRowOption> OptionListRowOptions(const engine::SetupControlRecord& question,
                                                      uint16_t element);
// The index of the element's current option among `options`: 0 when none matches (a delete row always
// shows its first, "nothing" option), kUnreadableOption when the stored value cannot be read.
inline constexpr size_t kUnreadableOption = SIZE_MAX;
size_t OptionListRowIndex(const engine::SetupControlRecord& question, uint16_t element,
                          const std::vector<OptionListRowOption>& options);
// Stores the choice of option `index` on the element's row. EFI_INVALID_PARAMETER for an index past its
// options or a question that is no list.
efi::Status CommitOptionListChoice(const engine::SetupControlRecord& question, uint16_t element,
                                   uint32_t index);
// A string of a package as the rows show it: empty for id 0 and when the package has none of that id.
std::u16string PackageText(efi::HiiHandle package, efi::StringId id);

}  // namespace boot
