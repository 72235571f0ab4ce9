/*
 * Reads and writes NVRAM variables for the boot flow, either by name and GUID or by setup variable
 * id. An id that the mapped variable table holds goes through the engine's access by id; another
 * id is resolved to a standard variable and goes directly to the runtime services. Reads return
 * owned buffers in which null data goes with size 0, so callers can use bytes() without a separate
 * check.
 */
#include "boot/variables.h"

#include <algorithm>
#include <cstring>

#include "engine/core/nvram.h"
#include "engine/data/setup_data.h"
#include "engine/vars/cache.h"
#include "platform/system.h"

namespace boot {
namespace {

struct StandardVariable {
  uint32_t id;
  const efi::Char16* name;
  efi::Guid guid;
  uint32_t attributes;
};
constexpr efi::Guid kPasswordRecordGuid = efi::MakeGuid("C811FA38-42C8-4579-A9BB-60E94EDDFB34");
constexpr efi::Guid kLegacyDevOrderGuid = efi::MakeGuid("A56074DB-65FE-45F7-BD21-2D2BDD8E9652");
// 7 combines non-volatile (1), boot service access (2) and runtime access (4). Leaving out the 4
// gives the 3 used below.
constexpr uint32_t kStoredAttributes = 7;
// The password record is never reachable from the operating system.
constexpr uint32_t kFirmwareOnlyAttributes = 3;
// Option numbers are 16 bits wide.
constexpr size_t kDistinctOptionNumbers = 0x10000;
constexpr StandardVariable kStandardVariables[] = {
    {setup_variable::kTimeout, u"Timeout", efi::kGlobalVariableGuid, kStoredAttributes},
    {setup_variable::kPasswords, u"OrlZulSetup", kPasswordRecordGuid, kFirmwareOnlyAttributes},
    {setup_variable::kBootOrder, u"BootOrder", efi::kGlobalVariableGuid, kStoredAttributes},
    {setup_variable::kLegacyDevOrder, u"LegacyDevOrder", kLegacyDevOrderGuid, kStoredAttributes},
};

bool LookUp(uint32_t id, const efi::Char16** name, efi::Guid* guid, uint32_t* attributes) {
  // The count is checked before the record is fetched. A record with an empty name is passed over
  // in favour of the standard variable, and an id found in neither place returns false with the
  // outputs untouched.
  if (engine::Tables().variables.Count() > id) {
    if (engine::SetupVariableRecord* record = engine::GetVariableRecord(id); record && record->name[0]) {
      *name = record->name;
      *guid = record->guid;
      *attributes = record->attributes;
      return true;
    }
  }
  for (const StandardVariable& v : kStandardVariables)
    if (v.id == id) {
      *name = v.name;
      *guid = v.guid;
      *attributes = v.attributes;
      return true;
    }
  return false;
}

bool InVariableTable(uint32_t id) {
  // Unlike LookUp, this does not ask for a name: the engine addresses the variable by its id.
  return engine::Tables().variables.Count() > id && engine::GetVariableRecord(id);
}

}  // namespace

StoredOrder ReadBootOrder() {
  StoredOrder order;
  OwnedVariable stored = ReadVariable(u"BootOrder", efi::kGlobalVariableGuid);
  if (!stored.data) return order;
  // Set before the later exits, so a caller can tell a missing variable from one without usable
  // entries. A single stored byte gives 1 / 2 = 0 places, hence read true, count 0 and null
  // numbers.
  order.read = true;
  // Each number at most once: more places than there are numbers hold only repeats.
  size_t capacity = std::min(stored.size / sizeof(uint16_t), kDistinctOptionNumbers);
  if (!capacity) return order;
  order.numbers.reset(static_cast<uint16_t*>(engine::PoolAllocZero(capacity * sizeof(uint16_t))));
  if (order.numbers) order.count = ParseOrder(stored.bytes(), {order.numbers.get(), capacity});
  return order;
}

OwnedVariable ReadVariable(const efi::Char16* name, const efi::Guid& guid, uint32_t* attributes) {
  OwnedVariable v;
  v.data.reset(static_cast<uint8_t*>(engine::GetVariableBuffer(name, guid, attributes, &v.size)));
  if (!v.data) v.size = 0;
  return v;
}

uint32_t ReadU32Variable(const efi::Char16* name, const efi::Guid& guid, uint32_t fallback) {
  OwnedVariable v = ReadVariable(name, guid);
  platform::ByteReader reader(v.bytes());
  // A missing variable gives an empty span, so the read fails and ok() selects the fallback, just
  // as for a short one.
  uint32_t value = reader.U32();
  return reader.ok() ? value : fallback;
}

efi::Status WriteVariable(const efi::Char16* name, const efi::Guid& guid, uint32_t attributes,
                          const void* data, size_t size) {
  // Size 0 becomes the delete form of SetVariable, with attributes 0 and null data, whatever the
  // caller passed for them.
  return platform::Runtime().SetVariable(name, &guid, size ? attributes : 0, size, size ? data : nullptr);
}

efi::Status WriteVariableIfChanged(const efi::Char16* name, const efi::Guid& guid, uint32_t attributes,
                                   const void* data, size_t size) {
  uint32_t stored_attributes = 0;
  OwnedVariable stored = ReadVariable(name, guid, &stored_attributes);
  // With nothing stored and nothing to store, a delete would only report that the variable is not
  // found, so this counts as success.
  if (!stored.data && !size) return EFI_SUCCESS;
  // Equal bytes under different attributes still count as a change. The sizes are compared before
  // memcmp runs, so it stays within both buffers.
  if (stored.data && stored.size == size && stored_attributes == attributes &&
      (!size || std::memcmp(stored.data.get(), data, size) == 0))
    return EFI_SUCCESS;
  return WriteVariable(name, guid, attributes, data, size);
}

// Attributes 0: some stores refuse a delete that names attributes.
efi::Status DeleteVariable(const efi::Char16* name, const efi::Guid& guid) {
  return platform::Runtime().SetVariable(name, &guid, 0, 0, nullptr);
}

void OptionVariableName(OptionKind kind, uint16_t number, efi::Char16* name) {
  const char* prefix = kind == OptionKind::Driver ? "Driver" : kind == OptionKind::Key ? "Key" : "Boot";
  size_t i = 0;
  for (; prefix[i]; i++) name[i] = efi::Char16(prefix[i]);
  constexpr char kDigits[] = "0123456789ABCDEF";
  // Takes the number four bits at a time from the top: 0x001A gives 0, 0, 1, A, so a boot option
  // becomes "Boot001A". The caller's buffer needs kOptionNameChars places for the longest prefix,
  // as nothing here checks its length.
  for (int shift = 12; shift >= 0; shift -= 4) name[i++] = efi::Char16(kDigits[(number >> shift) & 0xF]);
  name[i] = 0;
}

OwnedVariable ReadSetupVariable(uint32_t id) {
  if (InVariableTable(id)) {
    OwnedVariable v;
    v.data.reset(static_cast<uint8_t*>(engine::GetVariableById(id, &v.size)));
    if (!v.data) v.size = 0;
    return v;
  }
  const efi::Char16* name = nullptr;
  efi::Guid guid{};
  uint32_t attributes = 0;
  if (!LookUp(id, &name, &guid, &attributes)) return {};
  return ReadVariable(name, guid);
}

efi::Status WriteSetupVariable(uint32_t id, const void* data, size_t size) {
  if (InVariableTable(id)) return engine::SetVariableById(id, data, size);
  const efi::Char16* name = nullptr;
  efi::Guid guid{};
  uint32_t attributes = 0;
  if (!LookUp(id, &name, &guid, &attributes)) return EFI_NOT_FOUND;
  // Attributes of 0 would make SetVariable delete the variable instead of storing the data, so the
  // usual set replaces them.
  return WriteVariable(name, guid, attributes ? attributes : kStoredAttributes, data, size);
}

void ReloadSetupVariable(uint32_t id) {
  // An id outside the table needs no refresh, because ReadSetupVariable reads it from NVRAM on
  // each call.
  if (InVariableTable(id)) engine::ReloadCachedVariable(id);
}

}  // namespace boot
