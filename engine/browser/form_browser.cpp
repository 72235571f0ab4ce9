#include "engine/browser/form_browser.h"

#include <cstring>

#include "engine/context.h"
#include "engine/core/debug_print.h"
#include "engine/core/hex.h"
#include "engine/core/pool.h"
#include "engine/core/text.h"
#include "engine/forms/config_strings.h"
#include "engine/hii/strings.h"
#include "engine/save/services.h"
#include "platform/system.h"
#include "platform/uefi/simple_text.h"

namespace engine {
namespace {

constexpr char16_t kNestedTitle[] = u"SendForm Unsupported";
constexpr char16_t kNestedText[] = u"SendForm Not suppored Nestedly or from Valid Setup Context!";
constexpr char16_t kOffsetField[] = u"OFFSET=", kWidthField[] = u"&WIDTH=", kValueField[] = u"&VALUE=";

BrowserState& State() { return Ctx().browser; }
const BrowserServices& Browser() { return State().services; }

efi::Status PublishedSendForm(const efi::FormBrowser2*, efi::HiiHandle* handles, uint64_t count,
                              const efi::Guid* formset_guid, efi::FormId, const efi::ScreenDescriptor*,
                              uint64_t*) {
  return SendForm(handles, count, formset_guid);
}
efi::Status PublishedBrowserCallback(const efi::FormBrowser2*, uint64_t* size, efi::Char16* results,
                                     bool retrieve, const efi::Guid* guid, const efi::Char16* name) {
  return BrowserCallback(size, results, retrieve, guid, name);
}

efi::FormBrowser2 browser{efi::kPublished<&PublishedSendForm>, efi::kPublished<&PublishedBrowserCallback>};

void FreeSendFormList() {
  SendFormList& list = State().send_form;
  efi::Ignore(FreePoolAndClear(&list.handles));
  list = {};
}

// The store that a callback's driver means: by GUID and name among the buffer stores, preferring one of
// the handle on top of the callback context; else the store on top of that context.
efi::Status ChooseStore(const efi::Guid* guid, const efi::Char16* name, uint32_t* id) {
  uint32_t top_id = 0;
  uint64_t top_handle = 0;
  bool has_top = Browser().callback_store && Browser().callback_store(&top_id, &top_handle);
  if (!guid) {
    if (!has_top) return EFI_NOT_FOUND;
    *id = top_id;
    return EFI_SUCCESS;
  }
  const SetupTables& t = Tables();
  if (!name || !t.variables.Count()) return EFI_NOT_FOUND;
  bool found = false;
  for (uint32_t i = 0; i < t.variables.Count(); i++) {
    SetupVariableRecord* v = t.variables.At(i);
    if (v->flags & (variable_flag::kEfiStore | variable_flag::kNameValue)) continue;
    if (CompareBytes(&v->guid, guid, sizeof *guid)) continue;
    if (CompareStringN(v->name, name, kVariableNameChars) || StrLen(name) >= kVariableNameChars) continue;
    *id = i;
    found = true;
    if (has_top && v->hii_handle == top_handle) break;
  }
  return found ? EFI_SUCCESS : EFI_NOT_FOUND;
}

// The legacy order's copy holds the devices of the current legacy group: it is taken only while that
// group's boot option still exists (looked up again by its number).
bool LegacyGroupExists() {
  uint16_t number = 0;
  const SaveServices& hooks = SaveHooks();
  return hooks.current_legacy_group && hooks.current_legacy_group(&number);
}

bool Skip(const efi::Char16*& text, const char16_t* field) {
  size_t n = 0;
  while (field[n]) n++;
  if (CompareStringN(text, field, n)) return false;
  text += n;
  return true;
}

bool ReadNumber(const efi::Char16*& text, uint64_t* value) {
  *value = 0;
  size_t size = sizeof *value, digits = 0;
  if (efi::IsError(DecodeHexNumber(reinterpret_cast<uint8_t*>(value), &size, text, &digits)) || !digits)
    return false;
  text += digits;
  return true;
}

// Applies "OFFSET=..&WIDTH=..&VALUE=.." elements, each at its own offset, to the copy. Refused whole (the
// copy is then dropped) when an element is malformed or reaches past the store.
efi::Status ApplyElements(const efi::Char16* text, uint8_t* copy, size_t size) {
  if (!*text) return EFI_INVALID_PARAMETER;
  while (*text) {
    uint64_t offset = 0, width = 0;
    if (!Skip(text, kOffsetField) || !ReadNumber(text, &offset) || !Skip(text, kWidthField) ||
        !ReadNumber(text, &width) || !Skip(text, kValueField))
      return EFI_INVALID_PARAMETER;
    if (!width || offset > size || width > size - offset) return EFI_INVALID_PARAMETER;
    size_t got = size_t(width), digits = 0;
    uint8_t* at = copy + offset;
    std::memset(at, 0, got);
    if (efi::IsError(DecodeHexNumber(at, &got, text, &digits)) || !digits) return EFI_INVALID_PARAMETER;
    text += digits;
    if (*text && (*text++ != u'&' || !*text)) return EFI_INVALID_PARAMETER;
  }
  return EFI_SUCCESS;
}

}  // namespace

void BindBrowserServices(const BrowserServices& services) { State().services = services; }
const SendFormList& SendFormHandles() { return State().send_form; }
efi::FormBrowser2* OwnFormBrowser() { return &browser; }

bool HasFormsPackage(efi::HiiHandle handle) {
  efi::HiiDatabase* database = Hii().database;
  if (!database || !handle) return false;
  uint64_t size = 0;
  if (database->ExportPackageLists(database, handle, &size, nullptr) != EFI_BUFFER_TOO_SMALL ||
      size < sizeof(efi::HiiPackageListHeader))
    return false;
  auto* list = static_cast<uint8_t*>(PoolAlloc(size));
  if (!list) return false;
  bool forms = false;
  if (!efi::IsError(database->ExportPackageLists(database, handle, &size,
                                                 reinterpret_cast<efi::HiiPackageListHeader*>(list)))) {
    for (size_t at = sizeof(efi::HiiPackageListHeader); at + sizeof(efi::HiiPackageHeader) <= size;) {
      efi::HiiPackageHeader header;
      std::memcpy(&header, list + at, sizeof header);
      if (header.type == efi::package_type::kForms) forms = true;
      if (forms || header.type == efi::package_type::kEnd || header.Length() < sizeof header) break;
      at += header.Length();
    }
  }
  FreePool(list);
  return forms;
}

efi::Status SendForm(efi::HiiHandle* handles, uint64_t count, const efi::Guid* formset_guid) {
  const BrowserServices& services = Browser();
  BrowserState& s = State();
  DebugLog("SetupCore: SendForm of %d handles\n", int(count));
  if (s.send_form.present || (services.session_active && services.session_active())) {
    if (services.show_message) services.show_message(kNestedTitle, kNestedText);
    return EFI_UNSUPPORTED;
  }
  if (!handles || !count) return EFI_INVALID_PARAMETER;
  auto* kept = static_cast<efi::HiiHandle*>(PoolAllocZero(size_t(count) * sizeof(efi::HiiHandle)));
  if (!kept) return EFI_OUT_OF_RESOURCES;
  size_t n = 0;
  for (uint64_t i = 0; i < count; i++)
    if (HasFormsPackage(handles[i])) kept[n++] = handles[i];
  if (!n) {
    FreePool(kept);
    return EFI_NOT_FOUND;
  }
  s.send_form = {kept, n, formset_guid ? *formset_guid : efi::Guid{}, formset_guid != nullptr, true};
  if (!Ctx().variables.cache) {
    FreeVariableCache();
    efi::Ignore(LoadVariableCache(nullptr));
  }
  // The caller may be at a raised level; the front end runs at application level.
  platform::Boot().RaiseTPL(efi::kTplHighLevel);
  platform::Boot().RestoreTPL(efi::kTplApplication);
  efi::SimpleTextInput* input = platform::Sys().table ? platform::Sys().table->con_in : nullptr;
  if (input) efi::Ignore(input->Reset(input, false));
  if (services.enter_session) services.enter_session();
  efi::Status status = services.run_session ? services.run_session(kept, n) : EFI_UNSUPPORTED;
  if (services.leave_session) services.leave_session();
  FreeSendFormList();
  if (services.drop_queued_hii_changes) services.drop_queued_hii_changes();
  FreeVariableCache();
  return status;
}

efi::Status BrowserCallback(uint64_t* results_size, efi::Char16* results, bool retrieve,
                            const efi::Guid* variable_guid, const efi::Char16* variable_name) {
  if (!Browser().in_callback || !Browser().in_callback()) return EFI_UNSUPPORTED;
  if (!results_size || (*results_size && !results)) return EFI_INVALID_PARAMETER;
  uint32_t id = 0;
  EFI_TRY(ChooseStore(variable_guid, variable_name, &id));
  SetupVariableRecord* v = GetVariableRecord(id);
  if (!v) return EFI_NOT_FOUND;
  if (v->flags & variable_flag::kEfiStore) return EFI_INVALID_PARAMETER;
  size_t size = 0;
  auto* copy = static_cast<uint8_t*>(GetCachedVariableCopy(id, &size));
  if (!copy) return EFI_SUCCESS;
  efi::Status status = EFI_SUCCESS;
  if (retrieve) {
    efi::Char16* body = nullptr;
    status = forms::BlockToConfigString(*v, copy, size, &body);
    if (!efi::IsError(status)) {
      uint64_t needed = (StrLen(body) + 1) * sizeof(efi::Char16);
      if (*results_size < needed)
        status = EFI_BUFFER_TOO_SMALL;
      else
        std::memcpy(results, body, needed);
      *results_size = needed;
      FreePool(body);
    }
  } else if (v->flags & variable_flag::kNameValue) {
    status = EFI_UNSUPPORTED;
  } else if (!results) {
    status = EFI_INVALID_PARAMETER;
  } else {
    status = ApplyElements(results, copy, size);
    VariableCacheState& cache = Ctx().variables;
    if (!efi::IsError(status) && id == variable_id::kLegacyDevOrder && !LegacyGroupExists())
      status = EFI_NOT_FOUND;
    if (!efi::IsError(status))
      status = CopyCachedVariableBytes(true, cache.cache, cache.cache_count, id, 0, uint32_t(size), copy);
  }
  FreePool(copy);
  return status;
}

efi::Status RemoveOlderFormBrowser(RemovedFormBrowser* removed) {
  efi::Handle* handles = nullptr;
  uint64_t count = 0;
  EFI_TRY(platform::Boot().LocateHandleBuffer(efi::LocateSearch::ByProtocol, &efi::kFormBrowser2ProtocolGuid,
                                              nullptr, &count, &handles));
  efi::Status status = EFI_NOT_FOUND;
  if (count) {
    void* instance = nullptr;
    status = platform::Boot().HandleProtocol(handles[0], &efi::kFormBrowser2ProtocolGuid, &instance);
    if (!efi::IsError(status))
      status =
          platform::Boot().UninstallProtocolInterface(handles[0], &efi::kFormBrowser2ProtocolGuid, instance);
    auto* older = static_cast<efi::FormBrowser2*>(instance);
    if (!efi::IsError(status) && older && older != &browser) {
      RemovedFormBrowser taken{handles[0], older, *older};
      *older = browser;
      if (removed) *removed = taken;
    }
  }
  FreePool(handles);
  return status;
}

void RestoreOlderFormBrowser(const RemovedFormBrowser& removed) {
  if (!removed.instance) return;
  *removed.instance = removed.members;
  efi::Handle handle = removed.handle;
  efi::Ignore(platform::Boot().InstallProtocolInterface(&handle, &efi::kFormBrowser2ProtocolGuid,
                                                        efi::InterfaceType::Native, removed.instance));
}

}  // namespace engine
