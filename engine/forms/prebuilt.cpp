// The pre-built pages of the setup data merged with the forms of the database. A form set whose package is
// the one the pre-built pages were made from (same GUID, class and subclass, same length) is covered: its
// pre-built pages are the session's pages, under the page numbers they have in the blob, and the promoted
// ones among them are listed on the root page; it does not count as a dynamic form set. The engine still
// walks the package of a covered form set, because its control records hold the condition chains and
// opcode lengths that only a walk gives; what only the pre-built controls carry is their access bits (gray
// or hide at user level), and those reach the controls of the same opcode. A pre-built page whose recorded
// package length is not that of the package in the database was made from other forms: it is dropped, and
// its form set is parsed as any other.
#include <cstring>

#include "engine/core/debug_print.h"
#include "engine/core/pool.h"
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

// The pages that the setup data promotes to an entry of their own on the root page.
struct PromotedPage {
  efi::Guid formset;
  uint16_t form_id;
  uint64_t hii_handle;  // 0: any
};
constexpr efi::Guid kBoardFormsetGuid = efi::MakeGuid("7B59104A-C00D-4158-87FF-F04D6396A915");
constexpr PromotedPage kPromotedPages[] = {
    {kBoardFormsetGuid, 10003, 0}, {kBoardFormsetGuid, 10004, 0}, {kBoardFormsetGuid, 10009, 0},
    {kBoardFormsetGuid, 10010, 0}, {kBoardFormsetGuid, 10013, 0}, {kBoardFormsetGuid, 10015, 0},
    {kBoardFormsetGuid, 10017, 0}, {kBoardFormsetGuid, 10018, 0}, {{}, 0, 0}};

efi::Guid FormsetGuidOf(const HiiFormsetItem& item) {
  return Field<efi::Guid>(OpcodeAt(item.Package(), sizeof(efi::HiiPackageHeader)), formset::kGuid);
}

// Whether the item's package holds a FORM or FORM_MAP with this id.
bool HoldsForm(const HiiFormsetItem& item, uint16_t form_id) {
  std::span<const uint8_t> package = item.Package();
  for (size_t at = sizeof(efi::HiiPackageHeader); at < package.size();) {
    std::span<const uint8_t> op = OpcodeAt(package, at);
    if (op.empty()) return false;
    if ((OpOf(op) == ifr::Op::Form || OpOf(op) == ifr::Op::FormMap) &&
        Field<uint16_t>(op, kFormId) == form_id)
      return true;
    at += op.size();
  }
  return false;
}

// The live item of the class entry's form set that holds the form; null when none.
HiiFormsetItem* MatchFormsetItem(const FormsetClassEntry& entry, uint16_t form_id) {
  const ParseTables& tables = Tables();
  for (uint32_t i = 0; i < tables.item_count; i++) {
    HiiFormsetItem* item = tables.items[i];
    if (!item->package || item->prebuilt_root || !(FormsetGuidOf(*item) == entry.guid) ||
        item->class_id != entry.class_id || item->subclass != entry.subclass)
      continue;
    if (HoldsForm(*item, form_id)) return item;
  }
  return nullptr;
}

bool IsPromoted(const SetupPageRecord& page, const efi::Guid& formset) {
  for (const PromotedPage& row : kPromotedPages) {
    if (!row.form_id) break;
    if (row.form_id == page.form_id && row.formset == formset &&
        (!row.hii_handle || row.hii_handle == page.hii_handle))
      return true;
  }
  return false;
}

// The item of the pre-built tables: a FORM_SET of the setup data's root formset, then the REF opcodes that
// the root page's entries for pre-built pages name, closed by an END. Room for two REFs a pre-built page
// (one as a top page, one as a promoted page) is taken at once, so that the opcodes never move.
constexpr size_t kRootRefSize = kRef1Size;                 // the question header and the form id
constexpr size_t kRootFormsetSize = formset::kClassGuids;  // no class GUIDs: the item is never parsed
constexpr size_t kEndSize = 2;
constexpr uint32_t kFormsPackageType = uint32_t(efi::package_type::kForms) << 24;
HiiFormsetItem* g_root_item = nullptr;
size_t g_root_room = 0;

template <class T>
void PutField(uint8_t* opcode, size_t at, T value) {
  std::memcpy(opcode + at, &value, sizeof(value));
}

// Ends the root item's package after its last opcode.
void CloseRootItem(size_t end) {
  uint8_t* package = g_root_item->package;
  package[end] = uint8_t(ifr::Op::End);
  package[end + 1] = kEndSize;
  g_root_item->package_size = uint32_t(end + kEndSize);
  PutField(package, 0, uint32_t(g_root_item->package_size | kFormsPackageType));
}

efi::Status MakeRootItem(uint32_t prebuilt_pages) {
  const ParseTables& tables = Tables();
  g_root_room =
      sizeof(efi::HiiPackageHeader) + kRootFormsetSize + 2 * size_t(prebuilt_pages) * kRootRefSize + kEndSize;
  PoolPtr<uint8_t> bytes(static_cast<uint8_t*>(PoolAllocZero(g_root_room)));
  if (!bytes) return EFI_OUT_OF_RESOURCES;
  uint8_t* formset = bytes.get() + sizeof(efi::HiiPackageHeader);
  formset[0] = uint8_t(ifr::Op::FormSet);
  formset[1] = uint8_t(kRootFormsetSize | ifr::kScopeBit);
  SetupDataHeader header;
  std::memcpy(&header, engine::Tables().blob, sizeof(header));  // a mapped blob holds its whole header
  PutField(formset, formset::kGuid, header.root_formset);
  g_root_item = AddItem(tables.item_count ? tables.items[0]->handle : nullptr, {bytes.get(), g_root_room});
  if (!g_root_item) return EFI_OUT_OF_RESOURCES;
  g_root_item->prebuilt_root = true;
  CloseRootItem(sizeof(efi::HiiPackageHeader) + kRootFormsetSize);
  return EFI_SUCCESS;
}

// A REF to `form` under `prompt` and `help` at the end of the root item; null without the item or room.
const uint8_t* AddRootRef(efi::StringId prompt, efi::StringId help, uint16_t form) {
  if (!g_root_item) return nullptr;
  size_t at = g_root_item->package_size - kEndSize;
  if (at + kRootRefSize + kEndSize > g_root_room) return nullptr;
  uint8_t* ref = g_root_item->package + at;
  std::memset(ref, 0, kRootRefSize);
  ref[0] = uint8_t(ifr::Op::Ref);
  ref[1] = uint8_t(kRootRefSize);
  PutField(ref, question::kPrompt, prompt);
  PutField(ref, question::kHelp, help);
  PutField(ref, kRefFormId, form);
  CloseRootItem(at + kRootRefSize);
  return ref;
}

// The root page's entry for a promoted page: a REF to it under the page's title, whose opcode is the root
// item's.
efi::Status AddRootEntry(const HiiFormsetItem& item, const SetupPageRecord& page) {
  ParsedPage* root = Page(0);
  if (!root) return EFI_NOT_READY;
  ParsedControl* entry = NewControl(0);
  if (!entry) return EFI_OUT_OF_RESOURCES;
  entry->item = &item;
  if (const uint8_t* ref = AddRootRef(page.title_string, 0, page.form_id)) {
    entry->item = g_root_item;
    entry->question_length = kRootRefSize;
    entry->record.opcode = reinterpret_cast<uintptr_t>(ref);
  }
  entry->record.hii_handle = page.hii_handle;
  entry->record.control_type = uint16_t(ControlType::Ref);
  entry->record.ref_page = page.page_index;
  entry->record.flags = control_flag::kAlways;
  entry->record.variable_id = kNoVariable;
  entry->record.prompt_string = page.title_string;
  return AppendRootEntry(&entry->record);
}

// The blob's first control: that of the first pre-built page that has one; null when none has.
const SetupControlRecord* FirstPrebuiltControl() {
  const SetupTables& t = engine::Tables();
  for (uint32_t p = 0; t.control_table && p < t.blob_pages.Count(); p++) {
    const SetupPageRecord* page = t.blob_pages.At(p);
    if (page->control_count)
      return reinterpret_cast<const SetupControlRecord*>(t.control_table +
                                                         reinterpret_cast<const uint32_t*>(page + 1)[0]);
  }
  return nullptr;
}

// The record that a pre-built page without controls adds. The copy names no package and no store: the
// offsets of the blob are not addresses, and only its two defaults come with it.
efi::Status AddEmptyPageRecord(ParsedPage* page) {
  const SetupControlRecord* first = FirstPrebuiltControl();
  if (!first) return EFI_SUCCESS;
  size_t defaults = 2 * size_t(first->default_width);
  ParsedControl* copy = NewControl(defaults);
  if (!copy) return EFI_OUT_OF_RESOURCES;
  std::memcpy(&copy->record, first, sizeof(SetupControlRecord) + defaults);
  copy->record.hii_handle = 0;
  copy->record.opcode = copy->record.condition = 0;
  copy->record.default_store_count = 0;
  page->empty_page_record = &copy->record;
  return EFI_SUCCESS;
}

// The slots that the covered pre-built pages hold in this parse.
struct CoveredPage {
  uint16_t slot;
  HiiFormsetItem* item;
};
CoveredPage* g_covered = nullptr;
uint32_t g_covered_count = 0;

}  // namespace

void ReadFormsetClass(HiiFormsetItem* item) {
  std::span<const uint8_t> package = item->Package();
  size_t start = sizeof(efi::HiiPackageHeader);
  std::span<const uint8_t> formset = OpcodeAt(package, start);
  if (OpOf(formset) != ifr::Op::FormSet) return;
  uint32_t depth = 0;
  for (size_t at = start; at < package.size();) {
    std::span<const uint8_t> op = OpcodeAt(package, at);
    if (op.empty()) return;
    if (OpOf(op) == ifr::Op::End && depth-- <= 1) return;  // the end of the form set's scope
    if (OpOf(op) == ifr::Op::Guid && Field<uint8_t>(op, kGuidOpExtended) == kExtendedClass)
      item->class_id = Field<uint16_t>(op, kGuidOpClass);
    if (OpOf(op) == ifr::Op::Guid && Field<uint8_t>(op, kGuidOpExtended) == kExtendedSubclass) {
      item->subclass = Field<uint16_t>(op, kGuidOpClass);
      return;
    }
    if (OpensScope(op)) depth++;
    at += op.size();
  }
}

efi::Status ReservePrebuiltPages() {
  ForgetPrebuiltPages();
  const SetupTables& t = engine::Tables();
  const RecordList<SetupPageRecord>& pages = t.blob_pages;
  if (!t.blob || pages.Count() < 2) return EFI_SUCCESS;
  g_covered = static_cast<CoveredPage*>(PoolAllocZero(pages.Count() * sizeof(CoveredPage)));
  if (!g_covered) return EFI_OUT_OF_RESOURCES;
  EFI_TRY(MakeRootItem(pages.Count() - 1));
  for (uint32_t p = 1; p < pages.Count(); p++) {
    const SetupPageRecord* prebuilt = pages.At(p);
    const FormsetClassEntry* formset = GetFormsetClass(prebuilt->formset_index);
    if (!formset) continue;
    HiiFormsetItem* item = MatchFormsetItem(*formset, prebuilt->form_id);
    // A top page that a form set of the database holds is reached from the root under the form set's title.
    if (item && prebuilt->parent_page == 0) {
      std::span<const uint8_t> formset_op = OpcodeAt(item->Package(), sizeof(efi::HiiPackageHeader));
      (void)AddRootRef(Field<uint16_t>(formset_op, formset::kTitle),
                       Field<uint16_t>(formset_op, formset::kHelp), prebuilt->form_id);
    }
    uint32_t recorded = 0;
    if (!item || !RecordedLength(prebuilt->formset_index, &recorded) || recorded != item->package_size)
      continue;  // no such form in the database, or a stale page: ApplyPrebuiltPages says it is dropped
    // The parser gives a removed page of the same handle and form its number back: the slot waits as one.
    ParsedPage* page = NewPage(MutableTables().page_count);
    if (!page) return EFI_OUT_OF_RESOURCES;
    page->record.hii_handle = kRemovedPageHandle;
    page->record.form_id = prebuilt->form_id;
    page->previous_handle = item->handle;
    if (!prebuilt->control_count) EFI_TRY(AddEmptyPageRecord(page));
    item->covered = true;
    g_covered[g_covered_count++] = {page->record.page_index, item};
  }
  return EFI_SUCCESS;
}

efi::Status ListPromotedPages() {
  efi::Status status = EFI_SUCCESS;
  for (uint32_t i = 0; i < g_covered_count; i++) {
    ParsedPage* page = Page(g_covered[i].slot);
    page->previous_handle = nullptr;
    // A reserved slot that the walk did not fill (the form set failed) stays a free page.
    if (page->record.hii_handle == kRemovedPageHandle) page->record.hii_handle = 0;
  }
  // A covered form set is reached through its promoted pages, not through an entry of its own.
  for (uint32_t i = 0; i < g_covered_count; i++) {
    bool first = true;
    for (uint32_t k = 0; k < i && first; k++) first = g_covered[k].item != g_covered[i].item;
    if (first) DropRootEntries(g_covered[i].item->handle);
  }
  for (uint32_t i = 0; i < g_covered_count && status == EFI_SUCCESS; i++) {
    const HiiFormsetItem& item = *g_covered[i].item;
    const SetupPageRecord& page = Page(g_covered[i].slot)->record;
    if (PageHasHandle(page) && IsPromoted(page, FormsetGuidOf(item))) status = AddRootEntry(item, page);
  }
  ForgetPrebuiltPages();
  return status;
}

void ForgetPrebuiltPages() {
  (void)FreePoolAndClear(&g_covered);
  g_covered_count = 0;
  // The root item stays with the tables, which free it.
  g_root_item = nullptr;
  g_root_room = 0;
}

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
