// The text setup screen's view of the list questions and the link lists: the boot options' model of the
// rows, handed over in the screen's plain records.
#include "boot/launch/special_control.h"
#include "boot/options/legacy_order.h"
#include "boot/options/link_list_rows.h"
#include "boot/options/option_list_rows.h"
#include "driver/text_setup.h"
#include "engine/core/pool.h"
#include "engine/core/text.h"
#include "engine/forms/forms.h"
#include "engine/forms/special_controls.h"
#include "frontend/pages/order_rows.h"
#include "textui/option_lists.h"

namespace driver {
namespace {

using engine::SetupControlRecord;

bool IsList(const SetupControlRecord& q) { return boot::OptionListRowsOf(q) != boot::OptionListRows::None; }

efi::Char16* RowPrompt(const SetupControlRecord& q, uint16_t row) {
  std::u16string prompt = boot::OptionListRowPrompt(q, row);
  return engine::DuplicateString(reinterpret_cast<const efi::Char16*>(prompt.c_str()));
}

efi::Status RowOptions(const SetupControlRecord& q, uint16_t row, textui::OptionEntry** options,
                       uint16_t* count, efi::HiiHandle* package, uint16_t* current) {
  if (!options || !count || !package || !current) return EFI_INVALID_PARAMETER;
  std::vector<boot::OptionListRowOption> listed = boot::OptionListRowOptions(q, row);
  *options = nullptr;
  *count = 0;
  *current = 0;
  if (listed.empty()) return EFI_NOT_FOUND;
  if (listed.size() > UINT16_MAX) listed.resize(UINT16_MAX);
  auto* entries =
      static_cast<textui::OptionEntry*>(engine::PoolAlloc(listed.size() * sizeof(textui::OptionEntry)));
  if (!entries) return EFI_OUT_OF_RESOURCES;
  for (size_t i = 0; i < listed.size(); i++) entries[i] = {listed[i].text_id, listed[i].value};
  // The texts of one row live in one package: the question's, or the setup's own for the languages.
  *package = listed.back().package;
  size_t at = boot::OptionListRowIndex(q, row, listed);
  *current = at < listed.size() ? uint16_t(at) : 0;
  *options = entries;
  *count = uint16_t(listed.size());
  return EFI_SUCCESS;
}

efi::Status CommitRow(const SetupControlRecord& q, uint16_t row, uint16_t index) {
  return boot::CommitOptionListChoice(q, row, index);
}

efi::Status LinkRows(const SetupControlRecord& q, textui::LinkRow** rows, uint16_t* count) {
  if (!rows || !count) return EFI_INVALID_PARAMETER;
  *rows = nullptr;
  *count = 0;
  std::vector<boot::LinkListRow> listed;
  // The legacy groups' links: one per group of the legacy device order, named by the group's kind.
  if (engine::forms::IsLegacyGroupLinkTemplate(q))
    for (uint16_t g = 0, n = frontend::pages::LegacyGroupLinkCount(q); g < n; g++)
      listed.push_back({g, frontend::pages::LegacyGroupLinkTitle(g), {}, 0});
  else
    listed = boot::LinkListRowsOf(q);
  if (listed.empty()) return EFI_SUCCESS;
  if (listed.size() > UINT16_MAX) listed.resize(UINT16_MAX);
  auto* out = static_cast<textui::LinkRow*>(engine::PoolAllocZero(listed.size() * sizeof(textui::LinkRow)));
  if (!out) return EFI_OUT_OF_RESOURCES;
  for (size_t i = 0; i < listed.size(); i++) {
    out[i] = {listed[i].element, listed[i].driver, nullptr};
    if (!listed[i].prompt.empty())
      out[i].prompt = engine::DuplicateString(reinterpret_cast<const efi::Char16*>(listed[i].prompt.c_str()));
  }
  *rows = out;
  *count = uint16_t(listed.size());
  return EFI_SUCCESS;
}

bool RunLinkRow(const SetupControlRecord& q, uint16_t element, uint64_t driver) {
  if (boot::SendLinkListIndex(q, element, driver)) return false;
  return boot::RunSpecialElement(q, element);
}

// '+' and '-' on the text screen's legacy device order: a question names its position by its storage offset,
// a list's row by its place in the current group.
bool StepBbsOrder(const engine::SetupControlRecord& question, uint16_t row, bool backwards, uint16_t* value) {
  uint32_t offset = engine::forms::GetQuestionOffset(&question);
  if (row != textui::kNotListRow) {
    const boot::BootOptionEntry* group = boot::CurrentLegacyGroup();
    if (!group) return false;
    offset = uint32_t(group->legacy_group_offset + boot::kLegacyGroupHeader + sizeof(uint16_t) * row);
  }
  return boot::StepBbsOrderValue(offset, backwards, value);
}

}  // namespace

void BindTextOptionLists() {
  textui::OptionListServices services;
  services.is_list = &IsList;
  services.row_count = &boot::OptionListRowCount;
  services.row_prompt = &RowPrompt;
  services.row_options = &RowOptions;
  services.commit_row = &CommitRow;
  services.link_rows = &LinkRows;
  services.run_link_row = &RunLinkRow;
  services.step_legacy_order = &StepBbsOrder;
  textui::BindOptionListServices(services);
}

}  // namespace driver
