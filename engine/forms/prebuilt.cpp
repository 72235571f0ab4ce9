// The pre-built records of the setup data against the forms parsed at run time. The parser makes every
// control itself; what only the pre-built controls carry is their access bits (gray or hide at user level),
// and those reach the parsed controls of the same opcode. A pre-built page whose recorded package length
// is not that of the package in the database was made from other forms: it is dropped, and its form set is
// taken as parsed.
#include "engine/core/debug_print.h"
#include "engine/data/setup_data.h"
#include "engine/forms/forms.h"
#include "engine/forms/ifr_layout.h"
#include "engine/forms/tables.h"

namespace engine::forms {
namespace {

// The package length recorded with formset class entry `formset` (entry 0, the root, has none).
bool RecordedLength(uint16_t formset, uint32_t* length) {
  const SetupTables& t = engine::Tables();
  size_t entries = t.formset_lengths ? t.formset_lengths_size / sizeof(FormsetLengthEntry) : 0;
  if (formset == 0 || formset > entries) return false;
  *length = t.formset_lengths[formset - 1].package_length;
  return true;
}

// The parsed page of the item's handle with this form id; null when the item has no such form.
ParsedPage* ParsedPageOf(const HiiFormsetItem& item, uint16_t form_id) {
  const ParseTables& tables = Tables();
  uint64_t handle = reinterpret_cast<uintptr_t>(item.handle);
  for (uint32_t p = 1; p < tables.page_count; p++) {
    ParsedPage* page = tables.pages[p];
    if (page->record.hii_handle == handle && page->record.form_id == form_id) return page;
  }
  return nullptr;
}

// The access bits of the pre-built page's controls onto the parsed controls at the same opcode offset.
uint32_t CopyAccessBits(const SetupPageRecord& prebuilt, const HiiFormsetItem& item, ParsedPage* page) {
  const SetupTables& t = engine::Tables();
  uintptr_t package = reinterpret_cast<uintptr_t>(item.package);
  uint32_t copied = 0;
  const uint32_t* offsets = reinterpret_cast<const uint32_t*>(&prebuilt + 1);
  for (uint32_t i = 0; i < prebuilt.control_count; i++) {
    const auto* from = reinterpret_cast<const SetupControlRecord*>(t.control_table + offsets[i]);
    uint32_t bits = from->flags & control_flag::kAccessBits;
    if (!bits || from->opcode == 0 || from->opcode >= item.package_size) continue;
    for (uint32_t c = 0; c < page->record.control_count; c++) {
      SetupControlRecord* to = page->controls[c];
      if (to->opcode != package + from->opcode || to->question_id != from->question_id) continue;
      to->flags = (to->flags & ~control_flag::kAccessBits) | bits;
      copied++;
      break;
    }
  }
  return copied;
}

}  // namespace

void ApplyPrebuiltPages(const HiiFormsetItem& item) {
  const SetupTables& t = engine::Tables();
  if (!t.blob || !t.control_table || !item.package) return;
  std::span<const uint8_t> package = item.Package();
  efi::Guid formset_guid = Field<efi::Guid>(OpcodeAt(package, sizeof(efi::HiiPackageHeader)), formset::kGuid);
  const RecordList<SetupPageRecord>& pages = t.blob_pages;
  for (uint32_t p = 1; p < pages.Count(); p++) {
    const SetupPageRecord* prebuilt = pages.At(p);
    const FormsetClassEntry* formset = GetFormsetClass(prebuilt->formset_index);
    if (!formset || !(formset->guid == formset_guid) || formset->class_id != item.class_id ||
        formset->subclass != item.subclass)
      continue;
    ParsedPage* page = ParsedPageOf(item, prebuilt->form_id);
    if (!page) continue;
    uint32_t recorded = 0;
    if (!RecordedLength(prebuilt->formset_index, &recorded) || recorded != item.package_size) {
      DebugLog(
          "SetupCore: pre-built page %d (form set %g, form %d) dropped: made from %d bytes of forms, "
          "the package has %d\n",
          int(p), &formset_guid, int(prebuilt->form_id), int(recorded), int(item.package_size));
      continue;
    }
    uint32_t copied = CopyAccessBits(*prebuilt, item, page);
    if (copied)
      DebugLog("SetupCore: form %d took the access of %d pre-built controls\n", int(prebuilt->form_id),
               int(copied));
  }
}

}  // namespace engine::forms
