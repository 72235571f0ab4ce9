#include "frontend/page_rows.h"

#include "engine/forms/forms.h"
#include "engine/hii/strings.h"
#include "platform/system.h"

namespace frontend {
namespace {

using engine::forms::ControlType;

// What a control type shows as: nothing for the records that only carry conditions or markers.
bool RowKindOf(uint16_t type, RowKind& kind) {
  switch (ControlType(type & engine::forms::kControlTypeMask)) {
    case ControlType::Marker:
    case ControlType::InconsistentIf:
    case ControlType::NoSubmitIf:
    case ControlType::Rule:
      return false;
    case ControlType::Subtitle:
      kind = RowKind::Subtitle;
      return true;
    case ControlType::Text:
      kind = RowKind::Text;
      return true;
    case ControlType::Ref:
      kind = RowKind::Link;
      return true;
    default:
      kind = RowKind::Question;
      return true;
  }
}

std::u16string HiiText(uint64_t handle, uint16_t id) {
  if (!id) return {};
  efi::Char16* text = engine::GetHiiString(reinterpret_cast<efi::HiiHandle>(handle), id);
  if (!text) return {};
  std::u16string copy(reinterpret_cast<const char16_t*>(text));
  efi::Ignore(platform::Boot().FreePool(text));
  return copy;
}

}  // namespace

std::vector<PageRow> PageRows(uint16_t page_number) {
  std::vector<PageRow> rows;
  const engine::forms::ParsedPage* page = engine::forms::Page(page_number);
  if (!page || !page->controls) return rows;
  for (uint32_t i = 0; i < page->record.control_count; i++) {
    const engine::SetupControlRecord* control = page->controls[i];
    RowKind kind;
    if (!control || !RowKindOf(control->control_type, kind)) continue;
    if (engine::forms::EvaluateControlAccess(control) == engine::forms::Access::Suppressed) continue;
    PageRow row{kind, ItemKey{page_number, control->question_id},
                HiiText(control->hii_handle, control->prompt_string),
                HiiText(control->hii_handle, control->help_string), PageRow::kNoTarget};
    if (kind == RowKind::Link && control->ref_page != engine::forms::kNoPage) row.target = control->ref_page;
    if (kind == RowKind::Link) row.prompt += u"  >";
    if (kind == RowKind::Subtitle && row.prompt.empty()) continue;
    rows.push_back(std::move(row));
  }
  return rows;
}

bool PageInfo(uint16_t page_number, std::u16string& title, uint16_t& parent) {
  const engine::forms::ParsedPage* page = engine::forms::Page(page_number);
  if (!page || !engine::forms::IsLiveHandle(page->record.hii_handle)) return false;
  title = HiiText(page->record.hii_handle, page->record.title_string);
  parent = page->record.parent_page;
  return true;
}

}  // namespace frontend
