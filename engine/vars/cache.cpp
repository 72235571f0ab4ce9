/*
 * Keeps in-memory copies of the setup variables, indexed by variable id, and moves values between
 * them, variable storage and the drivers' Config Access. ReadAllVariables takes a snapshot of
 * storage and hands out copies of it; these become the working cache that questions read and
 * write, and the base on which the forms' defaults are laid. The language and the boot, driver and
 * legacy device orders are converted on the way, because their cached form differs from what a
 * question shows. All caches live in the shared context, and the standard and manufacturing
 * defaults share one count.
 */
#include "engine/vars/cache.h"

#include <cstring>

#include "engine/context.h"
#include "engine/core/debug_print.h"
#include "engine/core/hooks.h"
#include "engine/core/nvram.h"
#include "engine/core/pool.h"
#include "engine/core/text.h"
#include "engine/data/nvar.h"
#include "engine/data/setup_data.h"
#include "engine/forms/callbacks.h"
#include "engine/forms/config_strings.h"
#include "engine/forms/forms.h"
#include "engine/hii/strings.h"
#include "engine/start/startup.h"
#include "platform/system.h"
#include "platform/uefi/legacy_bios.h"
#include "platform/variable_write.h"

namespace engine {
namespace {

constexpr efi::Guid kDefaultBootOrderGuid = efi::MakeGuid("45CF35F6-0D6E-4D04-856A-0370A5B16F53");
constexpr efi::Guid kDefaultDriverOrderGuid = efi::MakeGuid("DE788BED-B6E2-4290-BDC8-2ABB65D62178");
constexpr efi::Guid kDefaultLegacyDevOrderGuid = efi::MakeGuid("3C4EAD08-45AE-4315-8D15-A60EAA8CAF69");
constexpr efi::Guid kLegacyDevOrderGuid = efi::MakeGuid("A56074DB-65FE-45F7-BD21-2D2BDD8E9652");
constexpr char16_t kDefaultBootOrderName[] = u"DefaultBootOrder";
constexpr char16_t kDefaultDriverOrderName[] = u"DefaultDriverOrder";
constexpr uint32_t kOptionActive = 0x01, kOptionHidden = 0x08;
constexpr size_t kLegacyGroupHeader =
    6;  // u32 BBS type, u16 length (the length counts itself and the entries)

VariableCacheState& State() { return Ctx().variables; }
uint32_t VariableCount() { return Tables().variables.Count(); }

// The ids whose changes are not setup values: they run no hook and leave the modified flag alone.
bool IsBookkeepingId(uint32_t id) {
  return id == 4 || (id >= 9 && id <= 15) || (id >= 17 && id <= 20) || id == 22 || (id >= 24 && id <= 30);
}

// Frees the data buffers before the array, which holds the pointers to them. The array pointer is
// taken by reference so that it can be cleared.
void FreeEntries(VariableCacheEntry*& entries, uint32_t count) {
  for (uint32_t i = 0; entries && i < count; i++) FreePool(entries[i].data);
  efi::Ignore(FreePoolAndClear(&entries));
}

// Zeroed entries read as empty (no data, size 0). A count of 0 still asks for one entry, so null
// means only that memory ran out.
VariableCacheEntry* NewEntries(uint32_t count) {
  return static_cast<VariableCacheEntry*>(PoolAllocZero(sizeof(VariableCacheEntry) * (count ? count : 1)));
}

// A size of 0 still allocates a byte, so null means failure and not empty data.
void* Copy(const void* data, size_t size) {
  void* copy = PoolAlloc(size ? size : 1);
  if (copy && size) std::memcpy(copy, data, size);
  return copy;
}

// Through HII configuration strings: the store's Config Access. A store whose formset has not been
// parsed yet has no handle to route to. The driver may call BrowserCallback meanwhile: the store is on
// top of the callback context for the call.
efi::Status ConfigStringRead(uint32_t id, uint32_t offset, uint32_t width, void* buffer) {
  SetupVariableRecord* v = GetVariableRecord(id);
  if (!v || !forms::IsLiveHandle(v->hii_handle)) return EFI_NOT_READY;
  auto* handle = reinterpret_cast<efi::HiiHandle>(uintptr_t(v->hii_handle));
  forms::SetCallbackContext(handle, 0);
  forms::DriverCallScope call;
  efi::Status status = forms::ConfigStringRead(*v, offset, width, static_cast<uint8_t*>(buffer));
  forms::SetCallbackContext(nullptr, 0);
  return status;
}
efi::Status ConfigStringWrite(uint32_t id, const void* data, size_t size) {
  SetupVariableRecord* v = GetVariableRecord(id);
  if (!v || !forms::IsLiveHandle(v->hii_handle)) return EFI_NOT_READY;
  // The size is passed on as 32 bits; a larger one would be cut short.
  if (size > UINT32_MAX) return EFI_INVALID_PARAMETER;
  forms::DriverCallScope call;
  return forms::ConfigStringWrite(*v, static_cast<const uint8_t*>(data), uint32_t(size));
}

// Shows options that exist but are not active (and not hidden) as the list's disabled number.
void MarkInactiveOptions(VariableCacheEntry& entry, bool (*attributes_of)(uint16_t, uint32_t*),
                         uint16_t disabled) {
  auto* order = static_cast<uint8_t*>(entry.data);
  // Works on the cached copy only. A last odd byte is ignored, and a number that the callback does
  // not know stays as it is. An option with attributes 0 is replaced; one with 0x08 is hidden and
  // stays.
  for (size_t at = 0; order && at + 2 <= entry.size; at += 2) {
    uint16_t number;
    std::memcpy(&number, order + at, 2);
    uint32_t attributes = 0;
    if (attributes_of(number, &attributes) && !(attributes & kOptionActive) && !(attributes & kOptionHidden))
      std::memcpy(order + at, &disabled, 2);
  }
}

// In each group of the legacy device order, devices the user disabled (a non-zero high byte) show as the
// disabled number. A group must lie inside the variable, and a device index inside the BBS table.
void MarkDisabledLegacyDevices(VariableCacheEntry& entry, uint16_t disabled, uint32_t bbs_count) {
  auto* order = static_cast<uint8_t*>(entry.data);
  for (size_t at = 0; order && at + kLegacyGroupHeader <= entry.size;) {
    uint16_t length;
    std::memcpy(&length, order + at + 4, 2);
    // The length counts itself and the entries but not the type. A group of two devices has length
    // 6: its entries lie at offsets 6 and 8, and the next group starts at 10. A group that breaks
    // the bounds ends the walk, and what was marked before it stays marked.
    if (length < 2 || at + 4 + length > entry.size) break;
    for (size_t e = at + kLegacyGroupHeader; e + 2 <= at + 4 + length; e += 2) {
      uint16_t device;
      std::memcpy(&device, order + e, 2);
      // The low byte is the index and the high byte the disabled flag: 0x0103 is device 3,
      // disabled, and is replaced when the table has more than 3 entries. With a count of 0
      // nothing is replaced.
      if ((device & 0xFF00) && (device & 0x00FF) < bbs_count) std::memcpy(order + e, &disabled, 2);
    }
    at += 4 + length;
  }
}

}  // namespace

// The services are optional. LoadVariableCache and BuildSpecialVariable test the function pointers
// they need before calling them, so a caller may leave some unset.
void BindBootListServices(const BootListServices& services) { Ctx().boot_lists = services; }
const VariableCacheState& VariableCaches() { return State(); }

// Decides the route: true means variable storage, false means the store's Config Access. The
// listed ids go to storage whatever their record's flags say; the flag decides for the others.
bool IsNvramVariable(uint32_t id) {
  if ((id >= 1 && id <= 15) || (id >= 22 && id <= 25) || (id >= 47 && id <= 54)) return true;
  SetupVariableRecord* v = Tables().variables.At(id);
  return v && (v->flags & variable_flag::kEfiStore);
}

// The caller owns the returned pool buffer, and a null result comes with size 0. The memory-only
// case must come first, as such a variable has no copy outside the working cache.
void* GetVariableById(uint32_t id, size_t* size) {
  *size = 0;
  SetupVariableRecord* v = GetVariableRecord(id);
  if (!v) return nullptr;
  if (v->flags & variable_flag::kMemoryOnly) {
    VariableCacheState& s = State();
    if (!s.cache || id >= s.cache_count || !s.cache[id].size) return nullptr;
    void* copy = PoolAllocZero(s.cache[id].size);
    if (!copy) return nullptr;
    if (s.cache[id].data) std::memcpy(copy, s.cache[id].data, s.cache[id].size);
    *size = s.cache[id].size;
    return copy;
  }
  if (IsNvramVariable(id)) {
    // The record keeps the attributes the setup writes with: a variable that storage holds under others is
    // rewritten with them at the next save (one that an operating system wrote so would refuse every write).
    void* data = GetVariableBuffer(v->name, v->guid, nullptr, size);
    // A variable of a fixed size that storage holds with another size is damaged or another layout's: it
    // counts as missing, so that its defaults stand in for it, not a part of it or zeros.
    if (data && v->size && *size != v->size && !IsCachedInOtherForm(id) && !IsPasswordVariable(id)) {
      char* narrow = WideToAscii(v->name);
      DebugLog("SetupCore: %a holds %d bytes, not %d: taken as missing\n", narrow ? narrow : "?", int(*size),
               int(v->size));
      FreePool(narrow);
      FreePool(data);
      data = nullptr;
    }
    if (!data) *size = 0;
    return data;
  }
  *size = v->size;
  void* data = PoolAllocZero(v->size ? v->size : 1);
  // A failed read gives null instead of the zeroed buffer, so that zeros are not mistaken for the
  // driver's values.
  if (!data || efi::IsError(ConfigStringRead(id, 0, v->size, data))) {
    FreePool(data);
    *size = 0;
    return nullptr;
  }
  return data;
}

// Writes the whole variable, then reads the cache entry back. A failed write returns early and
// leaves the cache alone. An id marked as never written skips both routes and only has its entry
// read again.
efi::Status SetVariableById(uint32_t id, const void* data, size_t size) {
  SetupVariableRecord* v = GetVariableRecord(id);
  if (!data || !v) return EFI_INVALID_PARAMETER;
  if (!(v->flags & variable_flag::kNeverWritten)) {
    // The password record is the firmware's alone, whatever attributes storage reported for it.
    uint32_t attributes = v->attributes;
    if (id == variable_id::kPasswords) attributes &= ~efi::variable_attribute::kRuntimeAccess;
    if (IsNvramVariable(id))
      EFI_TRY(platform::WriteVariableAs(v->name, v->guid, attributes, size, data));
    else
      EFI_TRY(ConfigStringWrite(id, data, size));
  }
  // The reload may free the cached buffer, and that can be the very buffer `data` points to:
  // SetCachedVariableBytes passes it. Nothing may read `data` after this call.
  ReloadCachedVariable(id);
  return EFI_SUCCESS;
}

// Drops the snapshot of storage, not the working values; the next ReadAllVariables reads storage
// again.
void FreeVariableCache() {
  VariableCacheState& s = State();
  FreeEntries(s.snapshot, s.snapshot_count);
  s.snapshot_count = 0;
}

void FreeWorkingCache() {
  VariableCacheState& s = State();
  FreeEntries(s.cache, s.cache_count);
  s.cache_count = 0;
}

// Both arrays are freed by the same count, so it may be cleared only after the second.
void FreeDefaultsCaches() {
  VariableCacheState& s = State();
  FreeEntries(s.std_defaults, s.defaults_count);
  FreeEntries(s.mfg_defaults, s.defaults_count);
  s.defaults_count = 0;
}

// Gives the caller its own array to free. On a failed copy the status is an error but the array is
// still delivered, with that entry empty, so a caller has to look at the pointer as well as the
// status.
efi::Status ReadAllVariables(VariableCacheEntry** working, uint32_t* count) {
  VariableCacheState& s = State();
  uint32_t n = VariableCount();
  // The snapshot is reused while it matches the variable count and the POST status is above the
  // threshold. At or below the threshold storage is read anew on each call.
  if (!s.snapshot || s.snapshot_count != n || PostStatus() <= kSnapshotRereadPostStatus) {
    FreeVariableCache();
    s.snapshot = NewEntries(n);
    if (!s.snapshot) return EFI_OUT_OF_RESOURCES;
    s.snapshot_count = n;
    for (uint32_t id = 0; id < n; id++) {
      size_t size = 0;
      void* data = GetVariableById(id, &size);
      if (!data && size) data = PoolAllocZero(size);
      s.snapshot[id] = {data, data ? size : 0};
    }
  }
  VariableCacheEntry* out = NewEntries(n);
  if (!out) return EFI_OUT_OF_RESOURCES;
  efi::Status status = EFI_SUCCESS;
  for (uint32_t id = 0; id < n; id++) {
    // A variable without data keeps its zeroed entry; the size of 0 is what lets a fallback or a
    // default take its place later.
    if (!s.snapshot[id].size) continue;
    void* copy = Copy(s.snapshot[id].data, s.snapshot[id].size);
    if (!copy) {
      status = EFI_OUT_OF_RESOURCES;
      continue;
    }
    // The first two bytes of this variable follow the current cache and not the possibly older
    // snapshot. When the cache cannot supply them, the snapshot's bytes remain.
    if (id == variable_id::kDynamicPageCount && s.snapshot[id].size >= 2) {
      uint8_t kept[2];
      if (!efi::IsError(GetCachedVariableBytes(id, 0, 2, kept, false))) std::memcpy(copy, kept, 2);
    }
    out[id] = {copy, s.snapshot[id].size};
  }
  *working = out;
  *count = n;
  return status;
}

// `fallback` is one of the defaults caches, indexed by id up to the defaults count, or null. It
// fills only entries that storage left empty. The status can be an error although a cache was
// installed, when single copies failed.
efi::Status LoadVariableCache(const VariableCacheEntry* fallback) {
  VariableCacheState& s = State();
  // A reload must drop the snapshot too, or it would copy the old values again. Memory-only
  // variables lived in the cache freed here, so they come back from the fallback or stay empty.
  if (s.cache) {
    FreeVariableCache();
    FreeWorkingCache();
  }
  VariableCacheEntry* cache = nullptr;
  uint32_t count = 0;
  efi::Status status = ReadAllVariables(&cache, &count);
  if (!cache) return status;
  s.cache = cache;
  s.cache_count = count;
  for (uint32_t id = 0; fallback && id < count && id < s.defaults_count; id++) {
    if (s.cache[id].size || !fallback[id].size) continue;
    void* copy = Copy(fallback[id].data, fallback[id].size);
    if (!copy) {
      status = EFI_OUT_OF_RESOURCES;
      continue;
    }
    s.cache[id] = {copy, fallback[id].size};
  }
  // A stored value that no question can hold is never used: its question's default takes its place.
  CheckCachedValues(s.cache, count, OutOfRange::TakeDefault);
  const BootListServices& lists = Ctx().boot_lists;
  // The disabled marks go in after the value check, which therefore sees the numbers as storage
  // holds them.
  if (lists.boot_option_attributes && lists.boot_disabled_number) {
    if (variable_id::kBootOrder < count)
      MarkInactiveOptions(s.cache[variable_id::kBootOrder], lists.boot_option_attributes,
                          lists.boot_disabled_number());
    if (variable_id::kLegacyDevOrder < count)
      MarkDisabledLegacyDevices(s.cache[variable_id::kLegacyDevOrder], lists.boot_disabled_number(),
                                lists.bbs_device_count ? lists.bbs_device_count() : 0);
  }
  if (lists.driver_option_attributes && lists.driver_disabled_number && variable_id::kDriverOrder < count)
    MarkInactiveOptions(s.cache[variable_id::kDriverOrder], lists.driver_option_attributes,
                        lists.driver_disabled_number());
  return status;
}

// The one place where bytes go into or out of an entry, for the working cache and the defaults
// alike. A write grows the entry as needed; a read past its end gives zeros. A size of 0 and the
// offset that stands for no question are refused.
efi::Status CopyCachedVariableBytes(bool write, VariableCacheEntry* cache, uint32_t count, uint32_t id,
                                    uint32_t offset, uint32_t size, void* buffer) {
  if (!cache || id >= count || !buffer || !size || offset >= kNoQuestionOffset) return EFI_INVALID_PARAMETER;
  VariableCacheEntry& e = cache[id];
  // Added as size_t, so that with 64-bit sizes a large offset plus size does not wrap at 32 bits.
  size_t end = size_t(offset) + size;
  // A write to an entry without data starts from zeros and does not fetch the stored value: 2
  // bytes at offset 6 make an 8-byte entry whose first 6 bytes are 0.
  if (write && !e.data) {
    FreePool(e.data);
    e.data = PoolAllocZero(end);
    if (!e.data) return EFI_OUT_OF_RESOURCES;
    e.size = end;
  }
  // An entry still empty is fetched now and kept in the given cache, so a read can change that
  // cache. A variable that cannot be fetched fails the call.
  if (!e.size) {
    size_t got = 0;
    void* data = GetVariableById(id, &got);
    if (!data) return EFI_INVALID_PARAMETER;
    FreePool(e.data);
    e = {data, got};
  }
  if (write) {
    if (end > e.size) {
      void* bigger = ResizePool(e.data, e.size, end);
      if (!bigger) return EFI_OUT_OF_RESOURCES;
      e = {bigger, end};
    }
    std::memcpy(static_cast<uint8_t*>(e.data) + offset, buffer, size);
    return EFI_SUCCESS;
  }
  std::memset(buffer, 0, size);
  if (offset < e.size) {
    // Reading 2 bytes at offset 3 of a 4-byte entry copies one byte; the second stays 0 from the
    // clearing above.
    size_t n = e.size - offset < size ? e.size - offset : size;
    std::memcpy(buffer, static_cast<uint8_t*>(e.data) + offset, n);
  }
  return EFI_SUCCESS;
}

// Without a working cache the standard defaults answer, even when they were not asked for. The
// manufacturing defaults are not reachable through this call.
efi::Status GetCachedVariableBytes(uint32_t id, uint32_t offset, uint32_t size, void* buffer,
                                   bool from_defaults) {
  VariableCacheState& s = State();
  bool defaults = from_defaults || !s.cache;
  VariableCacheEntry* cache = defaults ? s.std_defaults : s.cache;
  uint32_t count = defaults ? s.defaults_count : s.cache_count;
  if (!cache) return EFI_NOT_READY;
  EFI_TRY(CopyCachedVariableBytes(false, cache, count, id, offset, size, buffer));
  return MapLanguageVariable(id, offset, size, buffer);
}

// The language is cached as its code, while a question works with its index in the language list.
// The bytes just read are replaced by that index: index 2 read into 4 bytes gives 02 00 00 00. A
// code that is not found leaves the buffer as it was. BuildSpecialVariable does the reverse.
efi::Status MapLanguageVariable(uint32_t id, uint32_t offset, uint32_t size, void* buffer) {
  if (id != variable_id::kLanguage || !buffer || !size) return EFI_SUCCESS;
  VariableCacheState& s = State();
  const VariableCacheEntry* cache = s.cache ? s.cache : s.std_defaults;
  uint32_t count = s.cache ? s.cache_count : s.defaults_count;
  if (!cache || id >= count || !cache[id].data) return EFI_SUCCESS;
  size_t found = 0;
  if (!FindLanguage(cache[id].data, size_t(cache[id].size), &found)) return EFI_SUCCESS;
  uint16_t index = uint16_t(found);
  std::memset(buffer, 0, size);
  std::memcpy(buffer, &index, size < sizeof index ? size : sizeof index);
  return EFI_SUCCESS;
}

// Turns a question's value into the whole cached image and changes offset and size to cover it.
// The caller frees `out`. For an id without a special form the error returned is no failure:
// WriteCached takes it to mean that the bytes go in as they are.
efi::Status BuildSpecialVariable(uint32_t id, uint32_t* offset, uint32_t* size, const void* value,
                                 void** out) {
  *out = nullptr;
  if (id == variable_id::kMainSetup) return EFI_UNSUPPORTED;
  if (id == variable_id::kLanguage) {
    uint16_t index = 0;
    std::memcpy(&index, value, *size < sizeof index ? *size : sizeof index);
    const LanguageList& languages = Languages();
    if (index >= languages.count || !languages.records[index].code) return EFI_INVALID_PARAMETER;
    // The terminating zero belongs to the image: "en-US" takes 6 bytes.
    size_t n = std::strlen(languages.records[index].code) + 1;
    *out = Copy(languages.records[index].code, n);
    if (!*out) return EFI_OUT_OF_RESOURCES;
    *offset = 0;
    *size = uint32_t(n);
    return EFI_SUCCESS;
  }
  if (id == variable_id::kBootOrder || id == variable_id::kDriverOrder ||
      id == variable_id::kLegacyDevOrder) {
    const BootListServices& lists = Ctx().boot_lists;
    if (!lists.apply_order_change) return EFI_NOT_READY;
    size_t image_size = 0;
    // The service gets the changed bytes with their offset and returns the complete order, which
    // is then written from offset 0.
    EFI_TRY(lists.apply_order_change(id, *offset, value, *size, out, &image_size));
    *offset = 0;
    *size = uint32_t(image_size);
    return EFI_SUCCESS;
  }
  return EFI_INVALID_PARAMETER;
}

// These ids are spared the size check in GetVariableById, and WriteCached refuses to write them
// raw.
bool IsCachedInOtherForm(uint32_t id) {
  return id == variable_id::kLanguage || id == variable_id::kBootOrder ||
         id == variable_id::kLegacyDevOrder || id == variable_id::kDriverOrder;
}

bool IsPasswordVariable(uint32_t id) {
  return id == variable_id::kPasswords || id == variable_id::kHddSecurity;
}

namespace {
// `built` belongs to the caller on every path, also when an error is returned, so both callers
// free it before they look at the status.
efi::Status WriteCached(uint32_t id, uint32_t offset, uint32_t size, const void* data, void** built) {
  VariableCacheState& s = State();
  *built = nullptr;
  efi::Status special = BuildSpecialVariable(id, &offset, &size, data, built);
  // For the four ids whose cached form differs from their stored one, a value that cannot be turned into
  // the stored form is refused: written raw it would store a wrong language or order.
  if (efi::IsError(special) && IsCachedInOtherForm(id)) return special;
  const void* bytes = *built ? *built : data;
  // A load may report an error and still have installed a cache; the write goes on whenever there
  // is one.
  if (!s.cache && efi::IsError(LoadVariableCache(nullptr)) && !s.cache) return EFI_NOT_READY;
  // With the write flag set the buffer is only read, so casting away const changes nothing of the
  // caller's.
  return CopyCachedVariableBytes(true, s.cache, s.cache_count, id, offset, size, const_cast<void*>(bytes));
}
}  // namespace

// The change stays in the cache until a save, except for the language, which is written to storage
// at once. The hook and the modified flag follow only when everything succeeded.
efi::Status SetCachedVariableBytes(uint32_t id, uint32_t offset, uint32_t size, const void* data) {
  void* built = nullptr;
  efi::Status status = WriteCached(id, offset, size, data, &built);
  if (!efi::IsError(status) && id == variable_id::kLanguage) {
    VariableCacheState& s = State();
    // The successful write above guarantees that the cache exists and that the id lies inside it.
    // The whole entry is stored, not only the bytes given.
    status = SetVariableById(id, s.cache[id].data, s.cache[id].size);
  }
  FreePool(built);
  if (efi::IsError(status)) return status;
  if (!IsBookkeepingId(id)) {
    RunHook(HookId::VariableWritten);
    State().modified = 1;
  }
  return status;
}

// Changes the cache only: even the language is not stored, no hook runs and the modified flag
// stays as it is.
efi::Status SetCachedVariableBytesQuiet(uint32_t id, uint32_t offset, uint32_t size, const void* data) {
  void* built = nullptr;
  efi::Status status = WriteCached(id, offset, size, data, &built);
  FreePool(built);
  return status;
}

// The size works both ways. On a 10-byte entry, 4 asks for the first 4 bytes, while 0 or 50 gives
// all 10. The caller frees the copy. Without a cache, or with an id beyond it, the size is left
// untouched.
void* GetCachedVariableCopy(uint32_t id, size_t* size) {
  VariableCacheState& s = State();
  if (!s.cache || id >= s.cache_count) return nullptr;
  VariableCacheEntry& e = s.cache[id];
  if (!*size || *size > e.size) *size = e.size;
  if (!*size) return nullptr;
  void* copy = PoolAllocZero(*size);
  if (!copy) return nullptr;
  if (e.data)
    std::memcpy(copy, e.data, *size);
  else
    *size = 0;
  return copy;
}

// A failed read keeps the old value. The new buffer is fetched before the old one is freed,
// because for a memory-only variable the entry itself is the source. The bytes go in as read,
// without the value check and the disabled marks of LoadVariableCache.
void RefreshCacheEntry(VariableCacheEntry* entry, uint32_t id) {
  size_t size = 0;
  void* data = GetVariableById(id, &size);
  if (!data) return;
  FreePool(entry->data);
  *entry = {data, size};
}

void ReloadCachedVariable(uint32_t id) {
  VariableCacheState& s = State();
  if (!s.cache && efi::IsError(LoadVariableCache(nullptr))) return;
  if (s.cache && id < s.cache_count) RefreshCacheEntry(&s.cache[id], id);
}

void ReloadCachedVariableNamed(const efi::Char16* name, const efi::Guid& guid) {
  VariableCacheState& s = State();
  const auto& variables = Tables().variables;
  // Goes through all ids without stopping at a match, since several records may carry the same
  // name and GUID.
  for (uint32_t id = 0; s.cache && id < s.cache_count && id < variables.Count(); id++) {
    const SetupVariableRecord* v = variables.At(id);
    if (v && v->guid == guid && SameVariableName(v->name, name)) RefreshCacheEntry(&s.cache[id], id);
  }
}

// Takes the data in its cached form; nothing is converted and no hook runs. A size of 0 empties
// the entry, and the modified flag is set for every id.
efi::Status ReplaceCachedVariable(uint32_t id, const void* data, size_t size) {
  VariableCacheState& s = State();
  if (!s.cache && efi::IsError(LoadVariableCache(nullptr))) return EFI_NOT_READY;
  if (!s.cache || id >= s.cache_count || (size && !data)) return EFI_INVALID_PARAMETER;
  // Copied before the old buffer is freed, so `data` may point into the entry being replaced.
  void* copy = size ? Copy(data, size) : nullptr;
  if (size && !copy) return EFI_OUT_OF_RESOURCES;
  FreePool(s.cache[id].data);
  s.cache[id] = {copy, size};
  s.modified = 1;
  return EFI_SUCCESS;
}

// Lays the store image's value over one defaults entry. A variable that the image lacks, or that
// cannot be read, leaves the entry unchanged.
void LoadDefaultFromStoreImage(uint32_t id, const NvarStore& store, VariableCacheEntry* entry) {
  SetupVariableRecord* v = GetVariableRecord(id);
  if (!v) return;
  size_t size = 0;
  // The first read offers no room: "buffer too small" is the answer that proves the variable
  // exists and tells its size.
  if (ReadNvarVariable(v->name, &v->guid, &size, nullptr, store) != EFI_BUFFER_TOO_SMALL || !size) return;
  auto* value = static_cast<uint8_t*>(PoolAlloc(size));
  if (!value) return;
  if (efi::IsError(ReadNvarVariable(v->name, &v->guid, &size, value, store))) {
    FreePool(value);
    return;
  }
  // The passwords are never taken from a default store.
  if (id == variable_id::kPasswords && size > kPasswordFieldsSize && entry->size > kPasswordFieldsSize)
    std::memcpy(value, entry->data, kPasswordFieldsSize);
  // A longer value takes the entry over, buffer included. Otherwise it covers only the start: 6
  // bytes over an 8-byte entry leave the last 2 as they were.
  if (entry->size < size) {
    FreePool(entry->data);
    *entry = {value, size};
    return;
  }
  std::memcpy(entry->data, value, size);
  FreePool(value);
}

// The forms' own defaults, each at its question's offset, over what storage holds now. A question at
// offset 0 has one like any other; the language and the orders are kept in another form and get none.
// The variables read and written directly take theirs too: the board's switches, fan modes and time-out
// are such questions, and loading the defaults must reach them.
efi::Status BuildDefaultsFromControls(DefaultStore store, VariableCacheEntry** cache, uint32_t* count) {
  if (!cache || !count) return EFI_INVALID_PARAMETER;
  *cache = nullptr;
  *count = 0;
  VariableCacheEntry* built = nullptr;
  uint32_t n = 0;
  efi::Status status = ReadAllVariables(&built, &n);
  // An error can come with a partly filled array, which has to be freed here.
  if (efi::IsError(status)) {
    FreeEntries(built, n);
    return status;
  }
  ForEachPageQuestion([&](SetupControlRecord& control) {
    if (!control.default_width) return;
    uint32_t id = control.variable_id;
    if (id == variable_id::kLanguage || id == variable_id::kBootOrder || id == variable_id::kLegacyDevOrder ||
        id >= n)
      return;
    uint32_t offset = forms::GetQuestionOffset(&control);
    if (offset >= kNoQuestionOffset) return;
    uint32_t width = control.default_width;
    // A question keeps both defaults side by side, the manufacturing one first. With a width of 2,
    // bytes 0 and 1 are the manufacturing value and bytes 2 and 3 the standard one.
    uint8_t* value = control.values() + (store == DefaultStore::Manufacturing ? 0 : width);
    // A question whose default cannot be written keeps the stored value; the others go on.
    efi::Ignore(CopyCachedVariableBytes(true, built, n, id, offset, width, value));
  });
  *cache = built;
  *count = n;
  return EFI_SUCCESS;
}

efi::Status LoadNvramDefaults() {
  VariableCacheState& s = State();
  FreeDefaultsCaches();
  uint32_t std_count = 0, mfg_count = 0;
  efi::Status built = BuildDefaultsFromControls(DefaultStore::Standard, &s.std_defaults, &std_count);
  if (!efi::IsError(built))
    built = BuildDefaultsFromControls(DefaultStore::Manufacturing, &s.mfg_defaults, &mfg_count);
  if (efi::IsError(built)) {
    FreeEntries(s.std_defaults, std_count);
    return built;
  }
  uint32_t n = std_count;
  // Set only once both arrays exist. Until then the count is 0, so a lookup in the half-built
  // defaults fails its range check.
  s.defaults_count = n;
  // The default store images override the forms' defaults.
  for (const char16_t* name : {kStdDefaultsName, kMfgDefaultsName}) {
    size_t size = 0;
    void* image = GetVariableBuffer(name, kDefaultStoresGuid, nullptr, &size);
    if (image && size) {
      NvarStore store;
      InitNvarStore(&store, image, size, 0);
      // Compares addresses, not text: the loop variable is one of the two name arrays themselves.
      VariableCacheEntry* target = name == kStdDefaultsName ? s.std_defaults : s.mfg_defaults;
      for (uint32_t id = 0; id < n; id++) LoadDefaultFromStoreImage(id, store, &target[id]);
    }
    // The values were copied out of the image, so no entry points into it any more.
    FreePool(image);
  }
  return EFI_SUCCESS;
}

// Makes room for variables added since the caches were built. It only ever grows them, and without
// a working cache there is nothing to do. Existing entries keep their values and their buffers.
efi::Status ResizeVariableCaches(uint32_t old_count) {
  VariableCacheState& s = State();
  uint32_t n = VariableCount();
  if (!s.cache || n <= s.cache_count) return EFI_SUCCESS;
  // The lower of the two counts: with 50 cached and an old count of 55, the forms' defaults are
  // applied from id 50 on.
  uint32_t first_new = s.cache_count < old_count ? s.cache_count : old_count;
  auto grow = [n](VariableCacheEntry*& entries, uint32_t count) {
    if (!entries) return true;
    void* bigger = ResizePool(entries, size_t(count) * sizeof(VariableCacheEntry),
                              size_t(n) * sizeof(VariableCacheEntry));
    if (!bigger) return false;
    entries = static_cast<VariableCacheEntry*>(bigger);
    return true;
  };
  // When one array cannot grow, the counts keep their old values, which still fit the arrays that
  // did.
  if (!grow(s.cache, s.cache_count) || !grow(s.std_defaults, s.defaults_count) ||
      !grow(s.mfg_defaults, s.defaults_count))
    return EFI_OUT_OF_RESOURCES;
  uint32_t old_cache = s.cache_count, old_defaults = s.defaults_count;
  s.cache_count = n;
  if (s.std_defaults && s.mfg_defaults) s.defaults_count = n;
  // What storage holds for the new ids; the defaults start from it.
  for (uint32_t id = old_cache; id < n; id++) {
    size_t size = 0;
    void* data = GetVariableById(id, &size);
    s.cache[id] = {data, data ? size : 0};
    // Passes over ids that the defaults already covered, and all of them when there are no
    // defaults caches.
    if (id < old_defaults || s.defaults_count != n) continue;
    SetupVariableRecord* v = GetVariableRecord(id);
    // Without a stored value the defaults start as zeros of the record's size; a record size of 0
    // leaves the entry empty.
    size_t default_size = data ? size : (v ? v->size : 0);
    for (VariableCacheEntry* cache : {s.std_defaults, s.mfg_defaults}) {
      void* copy = default_size ? PoolAllocZero(default_size) : nullptr;
      if (copy && data) std::memcpy(copy, data, size);
      cache[id] = {copy, copy ? default_size : 0};
    }
  }
  // The forms' defaults of the new questions: into the defaults caches, and into the working values only
  // where storage had nothing, so that the stored settings survive the next save.
  ForEachPageQuestion([&](SetupControlRecord& control) {
    if (!control.default_width) return;
    uint32_t id = control.variable_id;
    uint32_t offset = forms::GetQuestionOffset(&control);
    if (id < first_new || id >= n || offset >= kNoQuestionOffset) return;
    uint32_t width = control.default_width;
    if (s.defaults_count == n) {
      efi::Ignore(CopyCachedVariableBytes(true, s.mfg_defaults, n, id, offset, width, control.values()));
      efi::Ignore(
          CopyCachedVariableBytes(true, s.std_defaults, n, id, offset, width, control.values() + width));
    }
    if (id >= old_cache && !s.cache[id].size)
      efi::Ignore(CopyCachedVariableBytes(true, s.cache, n, id, offset, width, control.values() + width));
  });
  return EFI_SUCCESS;
}

bool IsUsbDevicePath(const efi::DevicePath* path) {
  constexpr uint8_t kUsb = 5, kUsbClass = 15, kUsbWwid = 16;
  // Walks the path node by node and is true as soon as one messaging node is of a USB kind, so a
  // hub or controller in front does not matter. A node shorter than its own header ends the walk;
  // a length of 0 would otherwise repeat the same node forever.
  for (const efi::DevicePath* node = path;
       node && node->type != 0 && node->type != efi::device_path::kEnd && node->Length() >= sizeof *node;
       node = reinterpret_cast<const efi::DevicePath*>(reinterpret_cast<const uint8_t*>(node) +
                                                       node->Length())) {
    if (node->type == efi::device_path::kMessaging &&
        (node->subtype == kUsb || node->subtype == kUsbClass || node->subtype == kUsbWwid))
      return true;
  }
  return false;
}

namespace {

// A read-only view of a legacy device order; it owns nothing. The accessors do not check bounds,
// so GroupBytes must have accepted an offset before the others are used on it. Numbers are put
// together from single bytes because a group may start at an unaligned offset: after a 10-byte
// group the next type lies at 10.
struct LegacyImage {
  const uint8_t* bytes;
  size_t size;
  uint32_t TypeAt(size_t at) const { return ReadU32(at); }
  uint16_t LengthAt(size_t at) const { return uint16_t(bytes[at + 4] | bytes[at + 5] << 8); }
  // The whole group at `at` (header and devices), 0 when it does not lie inside the image.
  size_t GroupBytes(size_t at) const {
    if (size < kLegacyGroupHeader || at > size - kLegacyGroupHeader) return 0;
    uint16_t length = LengthAt(at);
    // Written as subtractions so that no sum can wrap. In a 16-byte image a group at 10 has room
    // for a length of 2 at most: 16 - 10 - 4.
    if (length < sizeof(uint16_t) || length >= size || size - at - sizeof(uint32_t) < length) return 0;
    return sizeof(uint32_t) + length;
  }
  // The BBS index of the group's first device; false for a group without devices.
  bool FirstDevice(size_t at, uint16_t* index) const {
    // A length of 2 covers only itself, so the first device needs 4. Only the low byte is taken as
    // the index; the disabled flag in the high byte has no say here.
    if (LengthAt(at) < 2 * sizeof(uint16_t)) return false;
    *index = bytes[at + kLegacyGroupHeader];
    return true;
  }
  uint32_t ReadU32(size_t at) const {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
  }
};

// Whether the BBS entry `index` is a device on USB (by its handle's device path).
bool IsUsbBbsDevice(const efi::BbsTableEntry* bbs, uint16_t count, uint16_t index) {
  if (index >= count) return false;
  auto handle = reinterpret_cast<efi::Handle>(uintptr_t(bbs[index].device_handle));
  efi::DevicePath* path = nullptr;
  return handle &&
         !efi::IsError(platform::Boot().HandleProtocol(handle, &efi::kDevicePathProtocolGuid,
                                                       reinterpret_cast<void**>(&path))) &&
         IsUsbDevicePath(path);
}

// The first device speaks for the whole group, and a group without devices counts as not USB.
bool GroupIsUsb(const LegacyImage& image, size_t at, const efi::BbsTableEntry* bbs, uint16_t count) {
  uint16_t index = 0;
  return image.FirstDevice(at, &index) && IsUsbBbsDevice(bbs, count, index);
}

}  // namespace

// Arranges the groups of the default order in the sequence of the stored one. If the stored order
// is floppy, USB disk, disk and the default is disk, floppy, USB disk, the result has the stored
// sequence with the default's device lists. When the groups do not pair up, the stored order is
// returned as it is. Null means that there is nothing to use. The caller frees the result, which
// is `size` bytes long in either case.
void* MapDefaultLegacyOrder(const void* image, size_t size) {
  auto* bios = platform::LocateProtocol<efi::LegacyBios>(efi::kLegacyBiosGuid);
  uint16_t hdd_count = 0, bbs_count = 0;
  void* hdd_info = nullptr;
  efi::BbsTableEntry* bbs = nullptr;
  if (!image || !bios || efi::IsError(bios->GetBbsInfo(bios, &hdd_count, &hdd_info, &bbs_count, &bbs)) ||
      !bbs)
    return nullptr;
  size_t current_size = 0;
  PoolPtr<uint8_t> current(static_cast<uint8_t*>(
      GetVariableBuffer(u"LegacyDevOrder", kLegacyDevOrderGuid, nullptr, &current_size)));
  // The two orders must be equally long; the views below and the caller both rely on the one size.
  if (!current || current_size != size) return nullptr;
  PoolPtr<uint8_t> mapped(static_cast<uint8_t*>(PoolAllocZero(size)));
  if (!mapped) return nullptr;
  const LegacyImage defaults{static_cast<const uint8_t*>(image), size}, now{current.get(), size};
  size_t filled = 0;
  bool whole = true;
  for (size_t at = 0; at < size && whole;) {
    size_t group = now.GroupBytes(at);
    if (!group) {
      whole = false;
      break;
    }
    uint32_t type = now.TypeAt(at);
    bool usb = type == efi::bbs_type::kHardDisk && GroupIsUsb(now, at, bbs, bbs_count);
    size_t match = 0, match_bytes = 0;
    for (size_t d = 0; d < size;) {
      size_t bytes = defaults.GroupBytes(d);
      if (!bytes) return nullptr;  // a damaged default image
      // The type alone does not tell hard disk groups apart, as there may be one on USB and one
      // that is not; these must agree on that as well.
      if (defaults.TypeAt(d) == type &&
          (type != efi::bbs_type::kHardDisk || GroupIsUsb(defaults, d, bbs, bbs_count) == usb)) {
        match = d;
        match_bytes = bytes;
        break;
      }
      d += bytes;
    }
    // No matching group, or one that would run past the end of the new buffer. Paired groups may
    // differ in length, so the room left is checked each time.
    if (!match_bytes || match_bytes > size - filled) {
      whole = false;
      break;
    }
    std::memcpy(mapped.get() + filled, defaults.bytes + match, match_bytes);
    filled += match_bytes;
    at += group;
  }
  // The groups must fill the buffer exactly; a shorter result would end in zeros that are no
  // group.
  if (!whole || filled != size) return current.release();
  return mapped.release();
}

// Rebuilds both defaults caches and then sets the orders apart, since the forms carry no defaults
// for them. Only the standard defaults receive the default orders; the manufacturing entries stay
// empty.
efi::Status ApplyDefaultCachesAndOrders() {
  VariableCacheState& s = State();
  efi::Status status = LoadNvramDefaults();
  if (efi::IsError(status)) return status;
  // These entries were seeded with the orders that storage holds now, which are not defaults, so
  // they are emptied before the real ones go in.
  for (uint32_t id : {variable_id::kBootOrder, variable_id::kLegacyDevOrder, variable_id::kDriverOrder}) {
    if (id >= s.defaults_count) continue;
    for (VariableCacheEntry* cache : {s.std_defaults, s.mfg_defaults}) {
      FreePool(cache[id].data);
      cache[id] = {};
    }
  }
  FreePool(s.saved_language.data);
  size_t size = 0;
  // Keeps the stored language beside the caches, in its stored form; a missing one leaves an empty
  // entry.
  s.saved_language.data = GetVariableById(variable_id::kLanguage, &size);
  s.saved_language.size = s.saved_language.data ? size : 0;
  struct {
    const char16_t* name;
    const efi::Guid& guid;
    uint32_t id;
  } orders[] = {{kDefaultBootOrderName, kDefaultBootOrderGuid, variable_id::kBootOrder},
                {kDefaultDriverOrderName, kDefaultDriverOrderGuid, variable_id::kDriverOrder}};
  for (auto& o : orders) {
    size_t got = 0;
    void* value = GetVariableBuffer(o.name, o.guid, nullptr, &got);
    if (!value) continue;
    if (o.id < s.defaults_count) {
      FreePool(s.std_defaults[o.id].data);
      // The entry takes over the buffer, so it is freed only when the id lies outside the cache.
      s.std_defaults[o.id] = {value, got};
    } else {
      FreePool(value);
    }
  }
  size_t legacy_size = 0;
  void* legacy =
      GetVariableBuffer(u"DefaultLegacyDevOrder", kDefaultLegacyDevOrderGuid, nullptr, &legacy_size);
  void* mapped = legacy ? MapDefaultLegacyOrder(legacy, legacy_size) : nullptr;
  FreePool(legacy);
  if (mapped && variable_id::kLegacyDevOrder < s.defaults_count) {
    FreePool(s.std_defaults[variable_id::kLegacyDevOrder].data);
    // The mapped order has the length of the default image, so that size still holds after the
    // image was freed.
    s.std_defaults[variable_id::kLegacyDevOrder] = {mapped, legacy_size};
  } else {
    FreePool(mapped);
  }
  // Runs last, when the default orders are already in place for the hook to see.
  RunHook(HookId::DefaultBootOrders);
  return status;
}

}  // namespace engine
