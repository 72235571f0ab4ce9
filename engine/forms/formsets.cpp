// The formsets of one setup session: every forms package of the HII database parsed into the tables,
// and the database's later changes, queued by the package notifications and applied by the front end's
// loop outside every driver callback.
#include <cstring>

#include "engine/browser/form_browser.h"
#include "engine/core/debug_print.h"
#include "engine/core/device_paths.h"
#include "engine/core/pool.h"
#include "engine/core/text.h"
#include "engine/forms/callbacks.h"
#include "engine/forms/forms.h"
#include "engine/forms/held_values.h"
#include "engine/forms/ifr_layout.h"
#include "engine/forms/tables.h"
#include "engine/hii/strings.h"
#include "engine/vars/cache.h"
#include "platform/byte_reader.h"
#include "platform/system.h"

namespace engine::forms {
namespace {

constexpr uint32_t kQueueGrowth = 16;
constexpr efi::DatabaseNotifyType kWatchedChanges[] = {
    efi::DatabaseNotifyType::NewPack, efi::DatabaseNotifyType::RemovePack, efi::DatabaseNotifyType::AddPack};
constexpr size_t kWatchedCount = sizeof(kWatchedChanges) / sizeof(kWatchedChanges[0]);
// Forms packages change the tables; string packages (as forms packages) change a list's languages.
constexpr uint8_t kWatchedPackages[] = {efi::package_type::kForms, efi::package_type::kStrings};
constexpr size_t kWatchedPackageCount = sizeof(kWatchedPackages) / sizeof(kWatchedPackages[0]);
constexpr uint32_t kDynamicPageCountAttributes = efi::variable_attribute::kBootServiceAccess;

struct HiiChangeNode {
  efi::HiiHandle handle;
  efi::DatabaseNotifyType type;
};

// The queue holds only handles: what a handle's pages become is read from the database when the queue
// is applied, so that no order of notifications leaves a stale or dead formset behind.
struct ChangeQueue {
  HiiChangeNode* nodes = nullptr;
  uint32_t count = 0, capacity = 0;
  bool queued = false;
};

ChangeQueue g_queue;
efi::Handle g_notify_handles[kWatchedPackageCount * kWatchedCount] = {};

void WriteDynamicPageCount() {
  uint64_t count = Tables().dynamic_page_count;
  (void)platform::Runtime().SetVariable(kDynamicPageCountName, &kDynamicPageCountGuid,
                                        kDynamicPageCountAttributes, sizeof(count), &count);
  if (VariableCaches().cache) ReloadCachedVariable(variable_id::kDynamicPageCount);
}

// A copy of the first forms package of the handle's package list; null when it has none or cannot be read.
uint8_t* ExportFormsPackage(efi::HiiHandle handle, size_t* size) {
  efi::HiiDatabase* database = Hii().database;
  if (!database) return nullptr;
  uint64_t list_size = 0;
  efi::Status status = database->ExportPackageLists(database, handle, &list_size, nullptr);
  if (status != EFI_BUFFER_TOO_SMALL || list_size < sizeof(efi::HiiPackageListHeader)) return nullptr;
  PoolPtr<uint8_t> list(static_cast<uint8_t*>(PoolAlloc(list_size)));
  if (!list) return nullptr;
  if (database->ExportPackageLists(database, handle, &list_size,
                                   reinterpret_cast<efi::HiiPackageListHeader*>(list.get())) != EFI_SUCCESS)
    return nullptr;
  platform::ByteReader reader(list.get(), list_size);
  uint32_t total = reader.PeekAt<uint32_t>(offsetof(efi::HiiPackageListHeader, package_length));
  if (total > list_size) total = uint32_t(list_size);
  for (size_t at = sizeof(efi::HiiPackageListHeader); at + sizeof(efi::HiiPackageHeader) <= total;) {
    uint32_t word = reader.PeekAt<uint32_t>(at);
    uint32_t length = word & 0xFFFFFF;
    uint8_t type = uint8_t(word >> 24);
    if (length < sizeof(efi::HiiPackageHeader) || length > total - at || type == efi::package_type::kEnd)
      break;
    if (type == efi::package_type::kForms) {
      auto* copy = static_cast<uint8_t*>(PoolAlloc(length));
      if (!copy) return nullptr;
      std::memcpy(copy, list.get() + at, length);
      *size = length;
      return copy;
    }
    at += length;
  }
  return nullptr;
}

// Questions with a REFRESH_ID join their event group once their formset is in the tables.
void ArmRefreshEvents(efi::HiiHandle handle) {
  uint64_t key = reinterpret_cast<uintptr_t>(handle);
  CloseRefreshEvents(key);
  const ParseTables& tables = Tables();
  for (uint32_t p = 1; p < tables.page_count; p++) {
    ParsedPage* page = tables.pages[p];
    if (page->record.hii_handle != key) continue;
    for (uint32_t c = 0; c < page->record.control_count; c++)
      if (page->controls[c]->flags & control_flag::kRefreshGroup) (void)CreateRefreshEvent(page->controls[c]);
  }
}

efi::Status ParseItem(HiiFormsetItem* item) {
  efi::Status status = ParseFormsetPackage(item);
  if (status != EFI_SUCCESS) {
    efi::Guid guid =
        Field<efi::Guid>(OpcodeAt(item->Package(), sizeof(efi::HiiPackageHeader)), formset::kGuid);
    DebugLog("SetupCore: form set %g not taken: %r\n", &guid, status);
  }
  if (status == EFI_SUCCESS) ArmRefreshEvents(item->handle);
  if (status == EFI_SUCCESS) ApplyPrebuiltPages(*item);
  // Only a form set that no pre-built page covers counts as dynamic.
  if (status == EFI_SUCCESS && !item->covered) {
    item->counted = true;
    MutableTables().dynamic_page_count++;
  }
  return status;
}

void UnregisterNotifications() {
  efi::HiiDatabase* database = Hii().database;
  for (efi::Handle& handle : g_notify_handles) {
    if (handle && database) (void)database->UnregisterPackageNotify(database, handle);
    handle = nullptr;
  }
}

// The pre-built variables keep their ids: behaviour goes by id.
efi::Status CopyPrebuiltVariables() {
  const RecordList<SetupVariableRecord>& variables = engine::Tables().variables;
  for (uint32_t id = 0; id < variables.Count(); id++)
    EFI_TRY(AppendVariableRecord(*variables.At(id), nullptr));
  return EFI_SUCCESS;
}

// The stores of a withdrawn form set are marked withdrawn: their driver took them away, and nothing routes
// to them any more. A store that a question of another live form set names moves to that form set instead.
// The record keeps its handle and its cached values, so that a driver that publishes its forms again (an
// update is a removal and an addition) gets the same record back, with the user's unsaved changes.
void DetachStores(uint64_t withdrawn) {
  const ParseTables& tables = Tables();
  for (uint32_t id = 0; id < tables.variable_count; id++) {
    SetupVariableRecord* v = tables.variables[id];
    if (v->hii_handle != withdrawn) continue;
    uint64_t taker = 0;
    for (uint32_t p = 1; p < tables.page_count && !taker; p++) {
      const ParsedPage* page = tables.pages[p];
      if (!IsLiveHandle(page->record.hii_handle) || page->record.hii_handle == withdrawn) continue;
      for (uint32_t c = 0; c < page->record.control_count && !taker; c++)
        if (page->controls[c]->variable_id == id) taker = page->controls[c]->hii_handle;
    }
    if (taker)
      v->hii_handle = taker;
    else
      v->flags |= variable_flag::kWithdrawn;
  }
}

// The variable list that the rest of the engine reads (the cache, the save): the parsed records in one
// block, in id order. Rebuilt after every change; the pre-built list comes back at release.
uint8_t* g_variable_block = nullptr;

void DropVariableBlock() {
  SetupTables& t = engine::MutableTables();
  if (g_variable_block) t.variables = t.blob_variables;
  (void)FreePoolAndClear(&g_variable_block);
}

efi::Status BuildVariableBlock() {
  const ParseTables& tables = Tables();
  size_t list_size = (size_t(tables.variable_count) + 1) * sizeof(uint32_t);
  size_t header = (list_size + sizeof(uint64_t) - 1) & ~(sizeof(uint64_t) - 1);
  auto* block =
      static_cast<uint8_t*>(PoolAlloc(header + size_t(tables.variable_count) * sizeof(SetupVariableRecord)));
  if (!block) return EFI_OUT_OF_RESOURCES;
  auto* list = reinterpret_cast<uint32_t*>(block);
  list[0] = tables.variable_count;
  for (uint32_t id = 0; id < tables.variable_count; id++) {
    size_t at = header + size_t(id) * sizeof(SetupVariableRecord);
    std::memcpy(block + at, tables.variables[id], sizeof(SetupVariableRecord));
    list[1 + id] = uint32_t(at);
  }
  DropVariableBlock();
  g_variable_block = block;
  engine::MutableTables().variables = {block, list};
  return EFI_SUCCESS;
}

// Whether the page is a live page of the formset.
bool IsLivePageOf(const SetupPageRecord& page, const efi::Guid& formset) {
  const ParseTables& tables = Tables();
  return PageHasHandle(page) && page.formset_index < tables.class_count &&
         tables.classes[page.formset_index].guid == formset;
}

}  // namespace

void DropRootEntries(efi::HiiHandle handle) {
  ParsedPage* root = Page(0);
  if (!root) return;
  // Each entry goes with the spacers just before it.
  uint32_t kept = 0, run = 0;
  for (uint32_t i = 0; i < root->record.control_count; i++) {
    SetupControlRecord* control = root->controls[i];
    if (IsRootSpacer(control)) {
      root->controls[kept + run++] = control;
      continue;
    }
    if (control->hii_handle == reinterpret_cast<uintptr_t>(handle)) {
      run = 0;
      continue;
    }
    root->controls[kept + run] = control;
    kept += run + 1;
    run = 0;
  }
  root->record.control_count = kept + run;
}

uint16_t FindPageByFormsetGuid(const efi::Guid& formset) {
  const ParseTables& tables = Tables();
  for (uint32_t p = 1; p < tables.page_count; p++)
    if (IsLivePageOf(tables.pages[p]->record, formset)) return uint16_t(p);
  return kNoPage;
}

uint16_t FindPageByDevicePathText(const efi::Char16* text) {
  efi::HiiDatabase* database = Hii().database;
  if (!database || !text || !*text) return kNoPage;
  const ParseTables& tables = Tables();
  for (uint32_t p = 1; p < tables.page_count; p++) {
    const SetupPageRecord& page = tables.pages[p]->record;
    if (!PageHasHandle(page)) continue;
    efi::Handle driver = nullptr;
    void* path = nullptr;
    if (efi::IsError(database->GetPackageListHandle(
            database, reinterpret_cast<efi::HiiHandle>(uintptr_t(page.hii_handle)), &driver)) ||
        efi::IsError(platform::Boot().HandleProtocol(driver, &efi::kDevicePathProtocolGuid, &path)) || !path)
      continue;
    PoolPtr<efi::Char16> own(DevicePathText(static_cast<const efi::DevicePath*>(path)));
    if (own && StrCmp(own.get(), text) == 0) return uint16_t(p);
  }
  return kNoPage;
}

namespace {

// The page of a formset's form; kNoPage when no live page has it.
uint16_t FindPageByFormsetAndForm(const efi::Guid& formset, uint16_t form_id) {
  const ParseTables& tables = Tables();
  for (uint32_t p = 1; p < tables.page_count; p++) {
    const SetupPageRecord& page = tables.pages[p]->record;
    if (page.form_id == form_id && IsLivePageOf(page, formset)) return uint16_t(p);
  }
  return kNoPage;
}

// The page of a formset's form on the device whose path has the text of string `path` of the control's
// formset; kNoPage when no such device (or no text).
uint16_t FindPageOnDevice(const SetupControlRecord* control, efi::StringId path, const efi::Guid& formset,
                          uint16_t form) {
  if (!path) return kNoPage;
  PoolPtr<efi::Char16> text(
      GetHiiString(reinterpret_cast<efi::HiiHandle>(uintptr_t(control->hii_handle)), path));
  uint16_t first = FindPageByDevicePathText(text.get());
  if (first == kNoPage || formset == efi::Guid{}) return first;
  const ParseTables& tables = Tables();
  uint64_t device_handle = tables.pages[first]->record.hii_handle;
  for (uint32_t p = 1; p < tables.page_count; p++) {
    const SetupPageRecord& page = tables.pages[p]->record;
    if (page.hii_handle == device_handle && page.form_id == form && IsLivePageOf(page, formset))
      return uint16_t(p);
  }
  return first;
}

// A REF that carries no target of its own (the bare question header) takes it from its standard default,
// a REF value {question id, form id, formset GUID, device path string id}; without one it leads to its own
// page.
void ResolveValueRef(SetupControlRecord* control, uint16_t own_page) {
  control->ref_page = own_page;
  if (control->default_width != kRefValueSize) return;
  std::span<const uint8_t> value(control->values() + control->default_width, kRefValueSize);
  uint16_t question = Field<uint16_t>(value, kRefValueQuestion), form = Field<uint16_t>(value, kRefValueForm);
  efi::Guid formset = Field<efi::Guid>(value, kRefValueFormset);
  uint16_t target = FindPageOnDevice(control, Field<uint16_t>(value, kRefValueDevicePath), formset, form);
  if (target == kNoPage && !(formset == efi::Guid{})) target = FindPageByFormsetAndForm(formset, form);
  if (target == kNoPage) return;
  control->ref_page = target;
  if (FindQuestion(reinterpret_cast<efi::HiiHandle>(uintptr_t(Tables().pages[target]->record.hii_handle)),
                   question))
    control->ref_question = question;
}

// A REF that names another formset (REF3 with a FormSetId) can only be resolved once every formset is in
// the tables; its target's parent becomes the REF's page.
void ResolveRefTargets() {
  const ParseTables& tables = Tables();
  for (uint32_t p = 1; p < tables.page_count; p++)
    tables.pages[p]->record.parent_page = tables.pages[p]->own_parent;
  for (uint32_t p = 1; p < tables.page_count; p++) {
    ParsedPage* page = tables.pages[p];
    if (!PageHasHandle(page->record)) continue;
    for (uint32_t c = 0; c < page->record.control_count; c++) {
      SetupControlRecord* control = page->controls[c];
      std::span<const uint8_t> ref = QuestionOpcode(control);
      if (OpOf(ref) != ifr::Op::Ref) continue;
      if (ref.size() < kRef1Size) {
        ResolveValueRef(control, uint16_t(p));
        continue;
      }
      if (ref.size() < kRef3Size) continue;
      efi::Guid formset = Field<efi::Guid>(ref, kRef3FormsetId);
      if (formset == efi::Guid{}) continue;
      uint16_t form = Field<uint16_t>(ref, kRefFormId);
      uint16_t target = FindPageByFormsetAndForm(formset, form);
      // A REF4 names the driver too: the form of the formset on the device with that path.
      if (ref.size() >= kRef4Size) {
        uint16_t device = FindPageOnDevice(control, Field<uint16_t>(ref, kRef4DevicePath), formset, form);
        if (device != kNoPage) target = device;
      }
      if (target == kNoPage || target == p) continue;
      control->ref_page = target;
      tables.pages[target]->record.parent_page = uint16_t(p);
    }
  }
}

// The start page is chosen among the pre-built pages, before any parse; in a session it is the parsed
// page of the same formset and form. The pre-built number comes back at release.
constexpr uint16_t kNoStartPage = 0xFFFF;
uint16_t g_prebuilt_start = kNoStartPage;

void MapStartPage() {
  SetupTables& t = engine::MutableTables();
  // Only a page that the pre-built search chose is a pre-built number; one set otherwise is taken as it is.
  if (t.start_page != t.prebuilt_start) return;
  const SetupPageRecord* prebuilt = t.blob_pages.At(t.start_page);
  if (!prebuilt || !t.start_page) return;
  const FormsetClassEntry* formset = GetFormsetClass(prebuilt->formset_index);
  if (!formset) return;
  uint16_t parsed = FindPageByFormsetAndForm(formset->guid, prebuilt->form_id);
  if (parsed == kNoPage) return;
  g_prebuilt_start = t.start_page;
  t.start_page = parsed;
}

void UnmapStartPage() {
  if (g_prebuilt_start != kNoStartPage) engine::MutableTables().start_page = g_prebuilt_start;
  g_prebuilt_start = kNoStartPage;
}

// What a parse made of the database: its formsets, questions and the conditions over them. Each control's
// conditions are evaluated once here, so that a form the evaluator cannot take fails at parse time.
void LogParseSummary(uint32_t taken) {
  const ParseTables& tables = Tables();
  uint32_t questions = 0, conditions = 0, lists = 0;
  for (uint32_t i = 0; i < tables.item_count; i++)
    if (!tables.items[i]->prebuilt_root) lists++;
  for (uint32_t p = 1; p < tables.page_count; p++) {
    const ParsedPage* page = tables.pages[p];
    if (!PageHasHandle(page->record)) continue;
    for (uint32_t c = 0; c < page->record.control_count; c++) {
      const SetupControlRecord* control = page->controls[c];
      if (IsQuestionOpcode(OpOf(QuestionOpcode(control)))) questions++;
      const ParsedControl* parsed = Parsed(control);
      if (!parsed || !parsed->condition_count) continue;
      conditions += parsed->condition_count;
      (void)EvaluateControlAccess(control);
    }
  }
  DebugLog(
      "SetupCore: parsed %d form sets, %d questions, %d conditions (%d package lists with forms, %d form "
      "sets "
      "dynamic)\n",
      int(taken), int(questions), int(conditions), int(lists), int(tables.dynamic_page_count));
}

}  // namespace

efi::Status ParseAllFormsets() {
  ReleaseParseTables();
  EFI_TRY(LocateHiiProtocols());
  efi::HiiDatabase* database = Hii().database;
  for (size_t i = 0; i < kWatchedPackageCount * kWatchedCount; i++) {
    efi::Status status = database->RegisterPackageNotify(
        database, kWatchedPackages[i / kWatchedCount], nullptr, HiiPackageNotify,
        kWatchedChanges[i % kWatchedCount], &g_notify_handles[i]);
    if (status != EFI_SUCCESS) {
      UnregisterNotifications();
      return status;
    }
  }
  // What changed while nobody listened is read afresh.
  ForgetPackageLanguages();
  if (!NewPage(0)) return EFI_OUT_OF_RESOURCES;
  EFI_TRY(CopyPrebuiltVariables());

  // A SendForm session shows only the handles it was given.
  const SendFormList& sent = SendFormHandles();
  uint64_t size = 0;
  PoolPtr<efi::HiiHandle> listed;
  if (sent.present) {
    size = sent.count * sizeof(efi::HiiHandle);
  } else {
    efi::Status status =
        database->ListPackageLists(database, efi::package_type::kForms, nullptr, &size, nullptr);
    if (status == EFI_NOT_FOUND) {
      WriteDynamicPageCount();
      return EFI_SUCCESS;
    }
    if (status != EFI_BUFFER_TOO_SMALL) return status;
    listed.reset(static_cast<efi::HiiHandle*>(PoolAlloc(size)));
    if (!listed) return EFI_OUT_OF_RESOURCES;
    EFI_TRY(database->ListPackageLists(database, efi::package_type::kForms, nullptr, &size, listed.get()));
  }
  const efi::HiiHandle* handles = sent.present ? sent.handles : listed.get();
  for (size_t i = 0; i < size / sizeof(efi::HiiHandle); i++) {
    size_t package_size = 0;
    PoolPtr<uint8_t> package(ExportFormsPackage(handles[i], &package_size));
    if (!package) continue;  // a package that cannot be exported is skipped
    HiiFormsetItem* item = AddItem(handles[i], {package.get(), package_size});
    if (!item) return EFI_OUT_OF_RESOURCES;
    ReadFormsetClass(item);
  }
  // The pre-built pages take their numbers before any walk hands out new ones.
  EFI_TRY(ReservePrebuiltPages());
  const ParseTables& tables = Tables();
  uint32_t taken = 0;
  for (uint32_t i = 0; i < tables.item_count; i++)
    if (!tables.items[i]->prebuilt_root && ParseItem(tables.items[i]) == EFI_SUCCESS)
      taken++;  // one formset's errors do not stop the others
  EFI_TRY(ListPromotedPages());
  WriteDynamicPageCount();
  ResolveRefTargets();
  EFI_TRY(BuildVariableBlock());
  MapStartPage();
  LogParseSummary(taken);
  return EFI_SUCCESS;
}

void ReleaseParseTables() {
  UnmapStartPage();
  ForgetPrebuiltPages();
  UnregisterNotifications();
  CloseRefreshEvents(0);
  ForgetHeldValues();
  DropVariableBlock();
  (void)FreePoolAndClear(&g_queue.nodes);
  g_queue = {};
  FreeTables();
  // Page numbers belong to one parse: the next one starts without a listing page.
  SetAddedFormsetParent(0);
}

efi::Status EFIAPI HiiPackageNotify(uint8_t package_type, const efi::Guid*, const efi::HiiPackageHeader*,
                                    efi::HiiHandle handle, efi::DatabaseNotifyType notify_type) {
  // The list's languages may have changed with it (or the handle is a new list's).
  ForgetPackageLanguages(handle);
  if (package_type != efi::package_type::kForms) return EFI_SUCCESS;
  if (g_queue.count == g_queue.capacity) {
    void* grown = ResizePool(g_queue.nodes, g_queue.capacity * sizeof(HiiChangeNode),
                             (g_queue.capacity + kQueueGrowth) * sizeof(HiiChangeNode));
    if (!grown) return EFI_OUT_OF_RESOURCES;
    g_queue.nodes = static_cast<HiiChangeNode*>(grown);
    g_queue.capacity += kQueueGrowth;
  }
  g_queue.nodes[g_queue.count++] = {handle, notify_type};
  g_queue.queued = true;
  return EFI_SUCCESS;
}

bool HiiChangesQueued() { return g_queue.queued; }

void DropHiiChangeQueue() {
  g_queue.count = 0;
  g_queue.queued = false;
}

efi::Status ProcessHiiChangeQueue() {
  efi::Status result = EFI_SUCCESS;
  const uint32_t old_variables = Tables().variable_count;
  // Oldest first, each handle once: its pages become what the database holds for it now.
  for (uint32_t i = 0; i < g_queue.count; i++) {
    efi::HiiHandle handle = g_queue.nodes[i].handle;
    bool seen = false;
    for (uint32_t k = 0; k < i && !seen; k++) seen = g_queue.nodes[k].handle == handle;
    if (seen) continue;
    size_t size = 0;
    PoolPtr<uint8_t> package(ExportFormsPackage(handle, &size));
    HiiFormsetItem* item = FindItem(handle);
    efi::Status status = EFI_SUCCESS;
    if (item && item->package) status = RemoveDynamicFormset(handle);
    if (status == EFI_SUCCESS && package) status = AddDynamicFormset(handle, {package.get(), size});
    if (status != EFI_SUCCESS && status != EFI_ABORTED && result == EFI_SUCCESS) result = status;
  }
  g_queue.count = 0;
  g_queue.queued = false;
  efi::Status finish = FinishDynamicUpdate();
  ResolveRefTargets();
  if (finish == EFI_SUCCESS) finish = BuildVariableBlock();
  if (finish == EFI_SUCCESS) finish = ResizeVariableCaches(old_variables);
  return result != EFI_SUCCESS ? result : finish;
}

efi::Status AddDynamicFormset(efi::HiiHandle handle, std::span<const uint8_t> package) {
  if (!Page(0)) return EFI_NOT_READY;
  HiiFormsetItem* item = FindItem(handle);
  if (item && !item->package) {
    item->package = static_cast<uint8_t*>(PoolAlloc(package.size()));
    if (!item->package) return EFI_OUT_OF_RESOURCES;
    std::memcpy(item->package, package.data(), package.size());
    item->package_size = uint32_t(package.size());
  } else if (!item) {
    item = AddItem(handle, package);
    if (!item) return EFI_OUT_OF_RESOURCES;
  } else {
    return EFI_ALREADY_STARTED;
  }
  efi::Status status = MergeParsedFormset(item);
  if (status == EFI_SUCCESS) {
    MutableTables().dynamic_page_count++;
    WriteDynamicPageCount();
  }
  return status;
}

efi::Status RemoveDynamicFormset(efi::HiiHandle handle) {
  HiiFormsetItem* item = FindItem(handle);
  if (!item || !item->package) return EFI_NOT_FOUND;
  bool counted = item->counted;
  uint64_t key = reinterpret_cast<uintptr_t>(handle);
  CloseRefreshEvents(key);
  const ParseTables& tables = Tables();
  for (uint32_t p = 1; p < tables.page_count; p++) {
    ParsedPage* page = tables.pages[p];
    if (page->record.hii_handle != key) continue;
    for (uint32_t c = 0; c < page->record.control_count; c++) {
      SetupControlRecord* control = page->controls[c];
      auto* parsed = const_cast<ParsedControl*>(Parsed(control));
      // The record stays where it is (the front end may hold it) but no longer names the package.
      control->hii_handle = 0;
      control->opcode = 0;
      control->condition = 0;
      if (parsed) {
        parsed->item = nullptr;
        parsed->condition_count = 0;
        (void)FreePoolAndClear(&parsed->copy);
        parsed->copy_size = 0;
      }
    }
    page->record.hii_handle = kRemovedPageHandle;
    page->previous_handle = handle;
  }
  DropRootEntries(handle);
  DetachStores(key);
  UnindexHandle(handle);
  (void)FreePoolAndClear(&item->package);
  item->package_size = 0;
  item->parsed = false;
  item->counted = false;
  item->covered = false;
  item->class_id = item->subclass = 0;
  if (counted && MutableTables().dynamic_page_count > 0) MutableTables().dynamic_page_count--;
  WriteDynamicPageCount();
  return EFI_SUCCESS;
}

efi::Status MergeParsedFormset(HiiFormsetItem* item) {
  // Refresh events read the tables at callback level: none may run while they change. The level is only
  // ever raised, never lowered, whoever calls.
  efi::BootServices& boot = platform::Boot();
  efi::Tpl current = boot.RaiseTPL(efi::kTplHighLevel);
  boot.RestoreTPL(current);
  efi::Tpl old = current < efi::kTplCallback ? boot.RaiseTPL(efi::kTplCallback) : current;
  efi::Status status = ParseFormsetPackage(item);
  if (status == EFI_SUCCESS) {
    item->counted = true;
    ArmRefreshEvents(item->handle);
    ApplyPrebuiltPages(*item);
  }
  if (current < efi::kTplCallback) boot.RestoreTPL(old);
  return status;
}

efi::Status FinishDynamicUpdate() {
  if (!Page(0)) return EFI_UNSUPPORTED;
  const ParseTables& tables = Tables();
  for (uint32_t p = 1; p < tables.page_count; p++)
    if (tables.pages[p]->record.hii_handle == kRemovedPageHandle) {
      tables.pages[p]->record.hii_handle = 0;
      tables.pages[p]->previous_handle = nullptr;
    }
  return EFI_SUCCESS;
}

}  // namespace engine::forms
