// The user's own defaults: the cached values of the setup variables in one blob, kept in variable 3.
// Layout: u32 entry count, then per entry u32 variable id, u16 size, 16-byte GUID, 80-byte UCS-2 name and
// the value, without padding.
#include <cstring>

#include "engine/context.h"
#include "engine/core/pool.h"
#include "engine/save/exit_commands.h"

namespace engine {
namespace {

constexpr size_t kCountSize = 4, kNameBytes = kVariableNameChars * sizeof(efi::Char16);
constexpr size_t kEntryHeader = 4 + 2 + sizeof(efi::Guid) + kNameBytes;
static_assert(kEntryHeader == 102);

VariableCacheState& Cache() { return Ctx().variables; }

// Not part of the user's defaults: the blob itself, the dynamic pages, the orders and the option counts.
bool IsKeptOut(uint32_t id) { return id == 3 || id == 4 || id == 7 || id == 8 || id == 11 || id == 12; }

struct EntryView {
  uint32_t id;
  uint16_t size;
  efi::Guid guid;
  efi::Char16 name[kVariableNameChars];
  const uint8_t* value;
};

EntryView ReadEntry(const uint8_t* at) {
  EntryView e;
  std::memcpy(&e.id, at, 4);
  std::memcpy(&e.size, at + 4, 2);
  std::memcpy(&e.guid, at + 6, sizeof e.guid);
  std::memcpy(e.name, at + 6 + sizeof e.guid, kNameBytes);
  e.value = at + kEntryHeader;
  return e;
}

bool Matches(uint32_t id, const EntryView& e) {
  const VariableCacheState& s = Cache();
  SetupVariableRecord* v = Tables().variables.At(id);
  return v && id < s.cache_count && s.cache[id].size == e.size &&
         !CompareBytes(&v->guid, &e.guid, sizeof e.guid) && SameVariableName(v->name, e.name);
}

}  // namespace

efi::Status ValidateUserDefaults(std::span<const uint8_t> blob, uint32_t* entries) {
  *entries = 0;
  if (blob.size() < kCountSize) return EFI_VOLUME_CORRUPTED;
  uint32_t count;
  std::memcpy(&count, blob.data(), sizeof count);
  size_t at = kCountSize;
  for (uint32_t i = 0; i < count; i++) {
    if (blob.size() - at < kEntryHeader) return EFI_VOLUME_CORRUPTED;
    uint16_t size;
    std::memcpy(&size, blob.data() + at + 4, 2);
    if (blob.size() - at - kEntryHeader < size) return EFI_VOLUME_CORRUPTED;
    at += kEntryHeader + size;
  }
  *entries = count;
  return EFI_SUCCESS;
}

efi::Status SaveUserDefaults() {
  VariableCacheState& s = Cache();
  if (!s.cache || variable_id::kUserDefaults >= s.cache_count) return EFI_NOT_READY;
  size_t total = kCountSize;
  uint32_t count = 0;
  for (uint32_t id = 0; id < s.cache_count; id++) {
    if (IsKeptOut(id) || !s.cache[id].data || !s.cache[id].size || s.cache[id].size > 0xFFFF ||
        !Tables().variables.At(id))
      continue;
    total += kEntryHeader + s.cache[id].size;
    count++;
  }
  auto* blob = static_cast<uint8_t*>(PoolAllocZero(total));
  if (!blob) return EFI_OUT_OF_RESOURCES;
  std::memcpy(blob, &count, sizeof count);
  uint8_t* at = blob + kCountSize;
  for (uint32_t id = 0; id < s.cache_count; id++) {
    const VariableCacheEntry& e = s.cache[id];
    SetupVariableRecord* v = Tables().variables.At(id);
    if (IsKeptOut(id) || !e.data || !e.size || e.size > 0xFFFF || !v) continue;
    uint16_t size = uint16_t(e.size);
    std::memcpy(at, &id, 4);
    std::memcpy(at + 4, &size, 2);
    std::memcpy(at + 6, &v->guid, sizeof v->guid);
    std::memcpy(at + 6 + sizeof v->guid, v->name, kNameBytes);
    std::memcpy(at + kEntryHeader, e.data, size);
    at += kEntryHeader + size;
  }
  // The cached record changes only once storage holds the new one: after a refused write a later
  // restore must bring back what was saved, not the set that never reached storage.
  efi::Status status = SetVariableById(variable_id::kUserDefaults, blob, total);
  if (efi::IsError(status)) {
    FreePool(blob);
    return status;
  }
  FreePool(s.cache[variable_id::kUserDefaults].data);
  s.cache[variable_id::kUserDefaults] = {blob, total};
  return EFI_SUCCESS;
}

efi::Status RestoreUserDefaults() {
  VariableCacheState& s = Cache();
  if (!s.cache || variable_id::kUserDefaults >= s.cache_count) return EFI_NOT_READY;
  const VariableCacheEntry& stored = s.cache[variable_id::kUserDefaults];
  if (!stored.data || !stored.size) return EFI_NOT_FOUND;
  // The blob comes from storage: it is checked whole before any value is taken from it.
  auto* blob = static_cast<uint8_t*>(PoolAlloc(stored.size));
  if (!blob) return EFI_OUT_OF_RESOURCES;
  size_t blob_size = stored.size;
  std::memcpy(blob, stored.data, blob_size);
  uint32_t count = 0;
  efi::Status status = ValidateUserDefaults({blob, blob_size}, &count);
  if (efi::IsError(status)) {
    FreePool(blob);
    return status;
  }
  const uint8_t* at = blob + kCountSize;
  for (uint32_t i = 0; i < count; i++) {
    EntryView e = ReadEntry(at);
    at += kEntryHeader + e.size;
    uint32_t target = e.id;
    if (!Matches(target, e)) {
      target = s.cache_count;
      for (uint32_t id = 0; id < s.cache_count; id++)
        if (Matches(id, e)) {
          target = id;
          break;
        }
    }
    if (target >= s.cache_count || IsKeptOut(target) || !e.size) continue;
    uint8_t* value = static_cast<uint8_t*>(s.cache[target].data);
    // The passwords stay as they are now: restoring defaults must not put back or clear a password.
    size_t from = target == variable_id::kPasswords ? kPasswordFieldsSize : 0;
    if (from < e.size) std::memcpy(value + from, e.value + from, e.size - from);
  }
  FreePool(blob);
  RunHook(HookId::AfterUserDefaults);
  Ctx().save.reset_required = 1;
  return EFI_SUCCESS;
}

}  // namespace engine
