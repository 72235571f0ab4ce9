#include "engine/forms/tables.h"

#include <cstring>

#include "engine/core/debug_print.h"
#include "engine/core/pool.h"
#include "engine/start/services.h"
#include "platform/system.h"
#include "platform/uefi/post_interface.h"
#include "platform/uefi/simple_text.h"

namespace engine::forms {
namespace {

constexpr uint32_t kPageGrowth = 32, kVariableGrowth = 16, kClassGrowth = 13, kItemGrowth = 8;
constexpr uint32_t kPageControlGrowth = 32;

// Every control the tables made, so that release frees them whatever page they moved to.
struct ControlList {
  ParsedControl** controls = nullptr;
  uint32_t count = 0, capacity = 0;
};

// Question ids per handle in a two-level table (high byte, low byte): a look-up is two reads, and the
// consecutive ids that forms use share a leaf, so the walks over a large form stay in the cache. Rules
// have their own leaf.
constexpr uint32_t kLeafBits = 8, kLeafSize = 1u << kLeafBits, kDirectorySize = 0x10000 >> kLeafBits;
constexpr uint32_t kHandleGrowth = 8;
struct IndexLeaf {
  SetupControlRecord* controls[kLeafSize];
};
struct HandleIndex {
  efi::HiiHandle handle;
  IndexLeaf* rules;
  IndexLeaf* leaves[kDirectorySize];
};
struct QuestionIndex {
  HandleIndex** handles = nullptr;
  uint32_t count = 0, capacity = 0;
  uint32_t last = 0;  // the handle looked up last: the walks ask about one formset at a time
};

ParseTables g_tables;
ControlList g_controls;
// The record that stands before each entry of the root page; made with the tables' first entry.
SetupControlRecord* g_root_spacer = nullptr;

// Controls live in slabs that never move: a record's address is its identity, and whether a record is
// one of ours is a range test, not a read in front of a pointer that may belong to someone else.
struct Slab {
  uint8_t* base;
  size_t size, used;
};
struct SlabList {
  Slab* slabs = nullptr;
  uint32_t count = 0, capacity = 0;
};
constexpr size_t kSlabSize = 256 * 1024;
constexpr uint32_t kSlabGrowth = 8;
SlabList g_slabs;
// The controls' condition chains, a few words each, share slabs of their own; they go with the tables.
SlabList g_link_slabs;

template <class T>
bool Grow(T** array, uint32_t* capacity, uint32_t count, uint32_t step);

void* SlabAlloc(SlabList& list, size_t size) {
  size = (size + alignof(ParsedControl) - 1) & ~(alignof(ParsedControl) - 1);
  Slab* last = list.count ? &list.slabs[list.count - 1] : nullptr;
  if (!last || last->size - last->used < size) {
    if (!Grow(&list.slabs, &list.capacity, list.count, kSlabGrowth)) return nullptr;
    size_t slab_size = size > kSlabSize ? size : kSlabSize;
    auto* base = static_cast<uint8_t*>(PoolAllocZero(slab_size));
    if (!base) return nullptr;
    list.slabs[list.count++] = {base, slab_size, 0};
    last = &list.slabs[list.count - 1];
  }
  void* out = last->base + last->used;
  last->used += size;
  return out;
}

bool InSlab(const void* p) {
  auto* byte = static_cast<const uint8_t*>(p);
  for (uint32_t i = 0; i < g_slabs.count; i++)
    if (byte >= g_slabs.slabs[i].base && byte < g_slabs.slabs[i].base + g_slabs.slabs[i].used) return true;
  return false;
}
constexpr uint64_t kDebugErrorLevel = 0x80000000;
constexpr efi::Char16 kUnrecoverableErrorTitle[] = u" Unrecoverable Error";
constexpr uint64_t kUnrecoverableErrorSeconds = 20;
QuestionIndex g_index;

template <class T>
bool Grow(T** array, uint32_t* capacity, uint32_t count, uint32_t step) {
  if (count < *capacity) return true;
  // Half as much again once past the step, so that a large formset costs no more per record.
  uint32_t grown_capacity = *capacity + (*capacity / 2 > step ? *capacity / 2 : step);
  // NOLINTNEXTLINE(bugprone-sizeof-expression): some tables hold pointers: T is the element, whatever it is
  void* grown = ResizePool(*array, size_t(*capacity) * sizeof(T), size_t(grown_capacity) * sizeof(T));
  if (!grown) return false;
  *array = static_cast<T*>(grown);
  *capacity = grown_capacity;
  return true;
}

HandleIndex* FindHandleIndex(efi::HiiHandle handle) {
  if (g_index.last < g_index.count && g_index.handles[g_index.last]->handle == handle)
    return g_index.handles[g_index.last];
  for (uint32_t i = 0; i < g_index.count; i++)
    if (g_index.handles[i]->handle == handle) {
      g_index.last = i;
      return g_index.handles[i];
    }
  return nullptr;
}

// The spacer record, made on first use.
SetupControlRecord* RootSpacer() {
  if (!g_root_spacer) {
    ParsedControl* spacer = NewControl(0);
    if (!spacer) return nullptr;
    // A free record that names nothing: no handle, no opcode, no storage.
    spacer->record.control_type = uint16_t(ControlType::Marker);
    spacer->record.variable_id = kNoVariable;
    g_root_spacer = &spacer->record;
  }
  return g_root_spacer;
}

SetupControlRecord** FindSlot(HandleIndex* index, uint32_t id, bool rule, bool create) {
  IndexLeaf** leaf = rule ? &index->rules : &index->leaves[(id >> kLeafBits) & (kDirectorySize - 1)];
  if (!*leaf && create) *leaf = static_cast<IndexLeaf*>(PoolAllocZero(sizeof(IndexLeaf)));
  return *leaf ? &(*leaf)->controls[id & (kLeafSize - 1)] : nullptr;
}

void FreeHandleIndex(HandleIndex* index) {
  FreePool(index->rules);
  for (IndexLeaf* leaf : index->leaves) FreePool(leaf);
  FreePool(index);
}

SetupControlRecord* Lookup(efi::HiiHandle handle, uint32_t id, bool rule) {
  HandleIndex* index = FindHandleIndex(handle);
  SetupControlRecord** slot = index ? FindSlot(index, id, rule, false) : nullptr;
  return slot ? *slot : nullptr;
}

}  // namespace

const ParseTables& Tables() { return g_tables; }
ParseTables& MutableTables() { return g_tables; }
uint32_t PageCount() { return g_tables.page_count; }
ParsedPage* Page(uint32_t page_number) {
  return page_number < g_tables.page_count ? g_tables.pages[page_number] : nullptr;
}
SetupVariableRecord* Variable(uint32_t variable_id) {
  return variable_id < g_tables.variable_count ? g_tables.variables[variable_id] : nullptr;
}

const ParsedControl* Parsed(const SetupControlRecord* control) {
  if (!control || !InSlab(control)) return nullptr;
  auto* parsed = reinterpret_cast<const ParsedControl*>(reinterpret_cast<const uint8_t*>(control) -
                                                        offsetof(ParsedControl, record));
  return parsed->tag == ParsedControl::kTag ? parsed : nullptr;
}

std::span<const uint8_t> ControlBytes(const ParsedControl& parsed) {
  if (!parsed.item || !parsed.item->package) return {};
  if (parsed.copy) return {parsed.copy, parsed.copy_size};
  return parsed.item->Package();
}

std::span<const uint8_t> QuestionOpcode(const SetupControlRecord* control) {
  const ParsedControl* parsed = Parsed(control);
  if (!parsed || !control->opcode || !parsed->item || !parsed->item->package) return {};
  return {reinterpret_cast<const uint8_t*>(control->opcode), parsed->question_length};
}

SetupControlRecord* FindQuestion(efi::HiiHandle handle, uint16_t question_id) {
  return Lookup(handle, question_id, false);
}
SetupControlRecord* FindRule(efi::HiiHandle handle, uint8_t rule_id) { return Lookup(handle, rule_id, true); }

ParsedControl* NewControl(size_t values) {
  if (!Grow(&g_controls.controls, &g_controls.capacity, g_controls.count, kPageGrowth)) return nullptr;
  auto* control = static_cast<ParsedControl*>(SlabAlloc(g_slabs, sizeof(ParsedControl) + values));
  if (!control) return nullptr;
  control->tag = ParsedControl::kTag;
  control->record.ref_page = kNoPage;
  g_controls.controls[g_controls.count++] = control;
  return control;
}

ConditionLink* NewConditionLinks(uint32_t count) {
  return static_cast<ConditionLink*>(SlabAlloc(g_link_slabs, count * sizeof(ConditionLink)));
}

efi::Status AppendPageControl(ParsedPage* page, SetupControlRecord* control) {
  if (!Grow(&page->controls, &page->capacity, page->record.control_count, kPageControlGrowth))
    return EFI_OUT_OF_RESOURCES;
  page->controls[page->record.control_count++] = control;
  if (page->record.control_count == kPageControlLimit + 1)
    ShowUnrecoverableError(u"Reached Zul Maximum supported Controls");
  return EFI_SUCCESS;
}

bool IsRootSpacer(const SetupControlRecord* control) { return control && control == g_root_spacer; }

efi::Status AppendRootEntry(SetupControlRecord* entry) {
  ParsedPage* root = Page(0);
  if (!root || !entry) return EFI_NOT_READY;
  uint32_t entries = 0;
  for (uint32_t i = 0; i < root->record.control_count; i++)
    if (!IsRootSpacer(root->controls[i])) entries++;
  SetupControlRecord* spacer = RootSpacer();
  if (!spacer) return EFI_OUT_OF_RESOURCES;
  EFI_TRY(AppendPageControl(root, spacer));
  if (entries == kRootEntriesBeforeSecondSpacer) EFI_TRY(AppendPageControl(root, spacer));
  return AppendPageControl(root, entry);
}

ParsedPage* NewPage(uint32_t slot) {
  if (slot < g_tables.page_count) {
    ParsedPage* page = g_tables.pages[slot];
    page->record = {};
    page->record.control_count = 0;
    return page;
  }
  if (!Grow(&g_tables.pages, &g_tables.page_capacity, g_tables.page_count, kPageGrowth)) return nullptr;
  auto* page = static_cast<ParsedPage*>(PoolAllocZero(sizeof(ParsedPage)));
  if (!page) return nullptr;
  page->record.page_index = uint16_t(g_tables.page_count);
  g_tables.pages[g_tables.page_count++] = page;
  return page;
}

efi::Status AppendVariableRecord(const SetupVariableRecord& record, uint32_t* variable_id) {
  if (!Grow(&g_tables.variables, &g_tables.variable_capacity, g_tables.variable_count, kVariableGrowth))
    return EFI_OUT_OF_RESOURCES;
  auto* copy = static_cast<SetupVariableRecord*>(PoolAlloc(sizeof(SetupVariableRecord)));
  if (!copy) return EFI_OUT_OF_RESOURCES;
  *copy = record;
  g_tables.last_added_variable = g_tables.variable_count;
  g_tables.variables[g_tables.variable_count++] = copy;
  if (variable_id) *variable_id = g_tables.last_added_variable;
  // Every variable past what the screens hold is told; the record is kept all the same.
  if (g_tables.variable_count >= kVariableWarningCount)
    ShowUnrecoverableError(u"Reached Zul Maximum supported variables");
  return EFI_SUCCESS;
}

uint16_t FindOrAddFormsetClass(const efi::Guid& guid, uint16_t class_id, uint16_t subclass) {
  for (uint32_t i = 0; i < g_tables.class_count; i++) {
    const FormsetClassEntry& entry = g_tables.classes[i];
    if (entry.guid == guid && entry.class_id == class_id && entry.subclass == subclass) return uint16_t(i);
  }
  if (!Grow(&g_tables.classes, &g_tables.class_capacity, g_tables.class_count, kClassGrowth)) return 0;
  g_tables.classes[g_tables.class_count] = {guid, class_id, subclass};
  return uint16_t(g_tables.class_count++);
}

efi::Status IndexQuestion(efi::HiiHandle handle, uint16_t id, bool rule, SetupControlRecord* control) {
  if (!handle) return EFI_INVALID_PARAMETER;
  HandleIndex* index = FindHandleIndex(handle);
  if (!index) {
    if (!Grow(&g_index.handles, &g_index.capacity, g_index.count, kHandleGrowth)) return EFI_OUT_OF_RESOURCES;
    index = static_cast<HandleIndex*>(PoolAllocZero(sizeof(HandleIndex)));
    if (!index) return EFI_OUT_OF_RESOURCES;
    index->handle = handle;
    g_index.handles[g_index.count++] = index;
  }
  SetupControlRecord** slot = FindSlot(index, id, rule, true);
  if (!slot) return EFI_OUT_OF_RESOURCES;
  if (!*slot) *slot = control;  // the first question with an id answers for it
  return EFI_SUCCESS;
}

void UnindexHandle(efi::HiiHandle handle) {
  for (uint32_t i = 0; i < g_index.count; i++) {
    if (g_index.handles[i]->handle != handle) continue;
    FreeHandleIndex(g_index.handles[i]);
    g_index.handles[i] = g_index.handles[--g_index.count];
    g_index.last = 0;
    return;
  }
}

HiiFormsetItem* AddItem(efi::HiiHandle handle, std::span<const uint8_t> package) {
  if (!Grow(&g_tables.items, &g_tables.item_capacity, g_tables.item_count, kItemGrowth)) return nullptr;
  auto* item = static_cast<HiiFormsetItem*>(PoolAllocZero(sizeof(HiiFormsetItem)));
  if (!item) return nullptr;
  item->package = static_cast<uint8_t*>(PoolAlloc(package.size()));
  if (!item->package) {
    FreePool(item);
    return nullptr;
  }
  std::memcpy(item->package, package.data(), package.size());
  item->package_size = uint32_t(package.size());
  item->handle = handle;
  g_tables.items[g_tables.item_count++] = item;
  return item;
}

HiiFormsetItem* FindItem(efi::HiiHandle handle) {
  for (uint32_t i = 0; i < g_tables.item_count; i++)
    if (g_tables.items[i]->handle == handle && !g_tables.items[i]->prebuilt_root) return g_tables.items[i];
  return nullptr;
}

void FreeTables() {
  for (uint32_t i = 0; i < g_controls.count; i++) (void)FreePoolAndClear(&g_controls.controls[i]->copy);
  for (SlabList* list : {&g_slabs, &g_link_slabs}) {
    for (uint32_t i = 0; i < list->count; i++) FreePool(list->slabs[i].base);
    (void)FreePoolAndClear(&list->slabs);
    *list = {};
  }
  (void)FreePoolAndClear(&g_controls.controls);
  g_controls = {};
  g_root_spacer = nullptr;
  for (uint32_t i = 0; i < g_tables.page_count; i++) {
    FreePool(g_tables.pages[i]->controls);
    FreePool(g_tables.pages[i]);
  }
  for (uint32_t i = 0; i < g_tables.variable_count; i++) FreePool(g_tables.variables[i]);
  for (uint32_t i = 0; i < g_tables.item_count; i++) {
    FreePool(g_tables.items[i]->package);
    FreePool(g_tables.items[i]);
  }
  FreePool(g_tables.pages);
  FreePool(g_tables.variables);
  FreePool(g_tables.classes);
  FreePool(g_tables.items);
  for (uint32_t i = 0; i < g_index.count; i++) FreeHandleIndex(g_index.handles[i]);
  FreePool(g_index.handles);
  g_index = {};
  g_tables = {};
}

void ShowUnrecoverableError(const efi::Char16* text) {
  (void)StatusCodeDebugPrint(kDebugErrorLevel, "%s: %s\n", kUnrecoverableErrorTitle, text);
  // The post interface's timed box, which goes by itself; without one, the console says it.
  auto* post = static_cast<efi::PostInterface*>(Services().post_interface);
  efi::Status status = EFI_NOT_READY;
  if (post && post->PostInfoBox)
    status = post->PostInfoBox(reinterpret_cast<uintptr_t>(kUnrecoverableErrorTitle),
                               reinterpret_cast<uintptr_t>(text), kUnrecoverableErrorSeconds, 0, 0, 0, 0, 0);
  if (!efi::IsError(status)) return;
  efi::SystemTable* table = platform::Sys().table;
  if (!table || !table->con_out || !table->con_out->OutputString) return;
  efi::Ignore(table->con_out->OutputString(table->con_out, text));
  efi::Ignore(table->con_out->OutputString(table->con_out, u"\r\n"));
}

}  // namespace engine::forms
