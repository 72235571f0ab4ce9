/*
 * Passes requests about list rows on to a table of functions that a higher layer hands over
 * through BindOptionListServices. Each request tests the one entry it needs, so a table filled
 * only in part works too. An empty entry answers false, 0, null or EFI_UNSUPPORTED, whichever fits
 * the return type.
 */
#include "textui/option_lists.h"

#include "engine/core/pool.h"

namespace textui {
namespace {
OptionListServices bound;
}

void BindOptionListServices(const OptionListServices& services) { bound = services; }

bool IsOptionListQuestion(const engine::SetupControlRecord& question) {
  return bound.is_list && bound.is_list(question);
}

uint16_t OptionListRowCount(const engine::SetupControlRecord& question) {
  return bound.row_count ? bound.row_count(question) : 0;
}

efi::Char16* OptionListRowPrompt(const engine::SetupControlRecord& question, uint16_t row) {
  return bound.row_prompt ? bound.row_prompt(question, row) : nullptr;
}

efi::Status LoadOptionListRow(const engine::SetupControlRecord& question, uint16_t row, OptionEntry** options,
                              uint16_t* count, efi::HiiHandle* package, uint16_t* current) {
  // The outputs stay untouched on this path, so a caller must look at the status before it reads
  // them.
  if (!bound.row_options) return EFI_UNSUPPORTED;
  return bound.row_options(question, row, options, count, package, current);
}

efi::Status CommitOptionListRow(const engine::SetupControlRecord& question, uint16_t row, uint16_t index) {
  return bound.commit_row ? bound.commit_row(question, row, index) : EFI_UNSUPPORTED;
}

efi::Status LoadLinkListRows(const engine::SetupControlRecord& question, LinkRow** rows, uint16_t* count) {
  if (!bound.link_rows) return EFI_UNSUPPORTED;
  return bound.link_rows(question, rows, count);
}

// Needs the count that came with the rows, because each prompt is a pool string of its own. The
// prompts go first: they can be reached only through the array. A null array is accepted, so a
// failed load can be cleaned up the same way.
void FreeLinkRows(LinkRow** rows, uint16_t count) {
  if (!rows || !*rows) return;
  for (uint16_t i = 0; i < count; i++) efi::Ignore(engine::FreePoolAndClear(&(*rows)[i].prompt));
  efi::Ignore(engine::FreePoolAndClear(rows));
}

bool RunLinkListRow(const engine::SetupControlRecord& question, uint16_t element, uint64_t driver) {
  return bound.run_link_row && bound.run_link_row(question, element, driver);
}

bool StepLegacyOrder(const engine::SetupControlRecord& question, uint16_t row, bool backwards,
                     uint16_t* value) {
  return bound.step_legacy_order && bound.step_legacy_order(question, row, backwards, value);
}

}  // namespace textui
