// Questions that stand for a list of rows on the setup page: the boot and driver orders (one row per place,
// each offering every option and "Disabled"), the delete lists, the language question (whose options are
// the platform's languages), and the link lists (one link per boot item, dynamic page, drive or health
// driver). The list model belongs to the boot options, which sit above this layer;
// the driver binds it here, so that the text screen shows and changes the lists exactly as the graphical
// pages do. Unbound, every question is shown as its form has it.
#pragma once
#include <cstdint>

#include "engine/data/setup_data.h"
#include "platform/uefi/base.h"
#include "platform/uefi/hii.h"

namespace textui {

// One option of a question, in the question's order.
struct OptionEntry {
  uint16_t string_id;
  uint64_t value;
};

inline constexpr uint16_t kNotListRow = 0xFFFF;

// One row of a link list (engine::forms::IsLinkListTemplate): the element it stands for, its prompt (a pool
// string; null: the question's own) and the package of the element's driver (0: the question's).
struct LinkRow {
  uint16_t element;
  uint64_t driver;
  efi::Char16* prompt;
};

struct OptionListServices {
  // Whether the question stands for rows, and how many it stands for now.
  bool (*is_list)(const engine::SetupControlRecord& question) = nullptr;
  uint16_t (*row_count)(const engine::SetupControlRecord& question) = nullptr;
  // The row's prompt, as a new pool string (null when there is none).
  efi::Char16* (*row_prompt)(const engine::SetupControlRecord& question, uint16_t row) = nullptr;
  // The row's options into a new pool array, the package of their texts and the index of the current one.
  efi::Status (*row_options)(const engine::SetupControlRecord& question, uint16_t row, OptionEntry** options,
                             uint16_t* count, efi::HiiHandle* package, uint16_t* current) = nullptr;
  // Stores the choice of option `index` on the row (a new order, a deleted option, a language).
  efi::Status (*commit_row)(const engine::SetupControlRecord& question, uint16_t row,
                            uint16_t index) = nullptr;
  // The rows of a link list into a new pool array (each prompt a pool string of its own).
  efi::Status (*link_rows)(const engine::SetupControlRecord& question, LinkRow** rows,
                           uint16_t* count) = nullptr;
  // Runs what the row of `element` does; true when that was all, false when the row's page opens next.
  bool (*run_link_row)(const engine::SetupControlRecord& question, uint16_t element,
                       uint64_t driver) = nullptr;
  // The entry that '-' (backwards) or '+' gives a position of the legacy device order's current group: the
  // question's own (`row` kNotListRow) or a list's row; false when it stays.
  bool (*step_legacy_order)(const engine::SetupControlRecord& question, uint16_t row, bool backwards,
                            uint16_t* value) = nullptr;
};
void BindOptionListServices(const OptionListServices& services);

bool IsOptionListQuestion(const engine::SetupControlRecord& question);
// False when nothing is bound (no legacy BIOS here) or the position keeps its entry.
bool StepLegacyOrder(const engine::SetupControlRecord& question, uint16_t row, bool backwards,
                     uint16_t* value);
uint16_t OptionListRowCount(const engine::SetupControlRecord& question);
efi::Char16* OptionListRowPrompt(const engine::SetupControlRecord& question, uint16_t row);
// EFI_UNSUPPORTED when nothing is bound.
efi::Status LoadOptionListRow(const engine::SetupControlRecord& question, uint16_t row, OptionEntry** options,
                              uint16_t* count, efi::HiiHandle* package, uint16_t* current);
efi::Status CommitOptionListRow(const engine::SetupControlRecord& question, uint16_t row, uint16_t index);
// EFI_UNSUPPORTED when nothing is bound; the caller frees the rows with FreeLinkRows.
efi::Status LoadLinkListRows(const engine::SetupControlRecord& question, LinkRow** rows, uint16_t* count);
void FreeLinkRows(LinkRow** rows, uint16_t count);
bool RunLinkListRow(const engine::SetupControlRecord& question, uint16_t element, uint64_t driver);

}  // namespace textui
