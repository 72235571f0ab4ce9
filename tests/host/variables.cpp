// Variables: GetVariable, GetNextVariableName, SetVariable and QueryVariableInfo with the firmware's rules.
#include "tests/host/internal/variables.h"

#include <cstring>

#include "tests/host/internal/parts.h"

namespace host {
namespace va = efi::variable_attribute;

namespace {
constexpr uint32_t kAuthenticatedWrite = 0x10;  // the deprecated count-based kind
constexpr uint32_t kKnownAttributes = va::kNonVolatile | va::kBootServiceAccess | va::kRuntimeAccess |
                                      kAuthenticatedWrite | va::kTimeBasedAuthenticatedWriteAccess |
                                      va::kAppendWrite;

size_t Footprint(const VariableRecord& record) {
  return VariableStore::kHeaderSize + (record.name.size() + 1) * sizeof(char16_t) + record.data.size();
}
}  // namespace

VariableRecord* VariableStore::Find(std::u16string_view name, const efi::Guid& guid) {
  for (VariableRecord& record : store_)
    if (record.guid == guid && record.name == name) return &record;
  return nullptr;
}

const VariableRecord* VariableStore::Find(std::u16string_view name, const efi::Guid& guid) const {
  return const_cast<VariableStore*>(this)->Find(name, guid);
}

size_t VariableStore::Used(bool non_volatile) const {
  size_t used = 0;
  for (const VariableRecord& record : store_)
    if (bool(record.attributes & va::kNonVolatile) == non_volatile) used += Footprint(record);
  return used;
}

void VariableStore::DropVolatile() {
  std::erase_if(store_, [](const VariableRecord& record) { return !(record.attributes & va::kNonVolatile); });
}

efi::Status VariableStore::Get(const efi::Char16* name, const efi::Guid* guid, uint32_t* attributes,
                               uint64_t* size, void* data) const {
  if (!name || !guid || !size || !name[0]) return EFI_INVALID_PARAMETER;
  const VariableRecord* record = Find(std::u16string_view(name, Length16(name)), *guid);
  if (!record) return EFI_NOT_FOUND;
  if (*size < record->data.size()) {
    *size = record->data.size();
    return EFI_BUFFER_TOO_SMALL;
  }
  if (!data && !record->data.empty()) return EFI_INVALID_PARAMETER;
  // A null buffer with data to copy was refused above.
  // NOLINTNEXTLINE(clang-analyzer-core.NonNullParamChecker)
  if (!record->data.empty()) std::memcpy(data, record->data.data(), record->data.size());
  *size = record->data.size();
  if (attributes) *attributes = record->attributes;
  return EFI_SUCCESS;
}

efi::Status VariableStore::GetNextName(uint64_t* name_size, efi::Char16* name, efi::Guid* guid) const {
  if (!name_size || !name || !guid) return EFI_INVALID_PARAMETER;
  // The name in the buffer must be terminated within it.
  size_t chars = *name_size / sizeof(efi::Char16);
  size_t length = 0;
  while (length < chars && name[length]) length++;
  if (length == chars) return EFI_INVALID_PARAMETER;
  size_t next = 0;
  if (length) {
    std::u16string_view current(name, length);
    size_t i = 0;
    while (i < store_.size() && !(store_[i].guid == *guid && store_[i].name == current)) i++;
    if (i == store_.size()) return EFI_INVALID_PARAMETER;
    next = i + 1;
  }
  if (next >= store_.size()) return EFI_NOT_FOUND;
  const VariableRecord& record = store_[next];
  uint64_t needed = (record.name.size() + 1) * sizeof(efi::Char16);
  if (*name_size < needed) {
    *name_size = needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  std::memcpy(name, record.name.c_str(), needed);
  *guid = record.guid;
  *name_size = needed;
  return EFI_SUCCESS;
}

efi::Status VariableStore::Set(const efi::Char16* name, const efi::Guid* guid, uint32_t attributes,
                               uint64_t size, const void* data, bool inject_failures) {
  if (!name || !guid || !name[0]) return EFI_INVALID_PARAMETER;
  if (size && !data) return EFI_INVALID_PARAMETER;
  if (attributes & ~kKnownAttributes) return EFI_INVALID_PARAMETER;
  if ((attributes & va::kRuntimeAccess) && !(attributes & va::kBootServiceAccess))
    return EFI_INVALID_PARAMETER;
  if (attributes & kAuthenticatedWrite) return EFI_UNSUPPORTED;
  // Authenticated variables need a signed payload that the stand-in does not verify.
  if (attributes & va::kTimeBasedAuthenticatedWriteAccess) return EFI_SECURITY_VIOLATION;
  std::u16string_view key(name, Length16(name));
  if (inject_failures && fail_when_ && fail_when_(key, *guid)) return fail_status_;

  VariableRecord* record = Find(key, *guid);
  bool append = (attributes & va::kAppendWrite) != 0;
  uint32_t stored_attributes = attributes & ~va::kAppendWrite;
  bool deleting = stored_attributes == 0 || (size == 0 && !append);
  if (deleting) {
    if (!record) return EFI_NOT_FOUND;
    store_.erase(store_.begin() + (record - store_.data()));
    writes_++;
    return EFI_SUCCESS;
  }
  if (record && record->attributes != stored_attributes) return EFI_INVALID_PARAMETER;
  if (append && size == 0) return EFI_SUCCESS;

  auto bytes = static_cast<const uint8_t*>(data);
  std::vector<uint8_t> value;
  if (append && record) value = record->data;
  value.insert(value.end(), bytes, bytes + size);
  size_t footprint = kHeaderSize + (key.size() + 1) * sizeof(char16_t) + value.size();
  if (footprint > kMaxVariableSize) return EFI_INVALID_PARAMETER;
  bool non_volatile = (stored_attributes & va::kNonVolatile) != 0;
  size_t used = Used(non_volatile) - (record ? Footprint(*record) : 0);
  if (used + footprint > (non_volatile ? kStoreSize : kVolatileStoreSize)) return EFI_OUT_OF_RESOURCES;
  if (record) {
    record->data = std::move(value);
  } else {
    store_.push_back(VariableRecord{std::u16string(key), *guid, stored_attributes, std::move(value)});
  }
  writes_++;
  return EFI_SUCCESS;
}

efi::Status VariableStore::Query(uint32_t attributes, uint64_t* max_storage, uint64_t* remaining,
                                 uint64_t* max_variable) const {
  if (!max_storage || !remaining || !max_variable || !(attributes & va::kBootServiceAccess) ||
      (attributes & ~kKnownAttributes))
    return EFI_INVALID_PARAMETER;
  if ((attributes & va::kRuntimeAccess) && !(attributes & va::kBootServiceAccess))
    return EFI_INVALID_PARAMETER;
  bool non_volatile = (attributes & va::kNonVolatile) != 0;
  *max_storage = non_volatile ? kStoreSize : kVolatileStoreSize;
  *remaining = *max_storage - Used(non_volatile);
  *max_variable = kMaxVariableSize - kHeaderSize;
  return EFI_SUCCESS;
}

// --- Runtime Services slots ---
namespace {

efi::Status EFIAPI GetVariable(const efi::Char16* name, const efi::Guid* guid, uint32_t* attributes,
                               uint64_t* size, void* data) {
  CheckTpl(efi::kTplCallback, "GetVariable");
  return P().variables.Get(name, guid, attributes, size, data);
}

efi::Status EFIAPI GetNextVariableName(uint64_t* name_size, efi::Char16* name, efi::Guid* guid) {
  CheckTpl(efi::kTplCallback, "GetNextVariableName");
  return P().variables.GetNextName(name_size, name, guid);
}

efi::Status EFIAPI SetVariable(const efi::Char16* name, const efi::Guid* guid, uint32_t attributes,
                               uint64_t size, const void* data) {
  CheckTpl(efi::kTplCallback, "SetVariable");
  return P().variables.Set(name, guid, attributes, size, data, true);
}

efi::Status EFIAPI QueryVariableInfo(uint32_t attributes, uint64_t* max_storage, uint64_t* remaining,
                                     uint64_t* max_variable) {
  CheckTpl(efi::kTplCallback, "QueryVariableInfo");
  return P().variables.Query(attributes, max_storage, remaining, max_variable);
}

}  // namespace

void FillVariableServices(efi::RuntimeServices& rt) {
  rt.GetVariable.pointer = &GetVariable;
  rt.GetNextVariableName.pointer = &GetNextVariableName;
  rt.SetVariable.pointer = &SetVariable;
  rt.QueryVariableInfo.pointer = &QueryVariableInfo;
}

// --- The machine's direct access ---
std::optional<std::vector<uint8_t>> Machine::Variable(std::u16string_view name, const efi::Guid& guid) const {
  const VariableRecord* record = parts_->variables.Find(name, guid);
  if (!record) return std::nullopt;
  return record->data;
}

std::optional<uint32_t> Machine::VariableAttributes(std::u16string_view name, const efi::Guid& guid) const {
  const VariableRecord* record = parts_->variables.Find(name, guid);
  if (!record) return std::nullopt;
  return record->attributes;
}

void Machine::SetVariable(std::u16string_view name, const efi::Guid& guid, std::span<const uint8_t> data,
                          uint32_t attributes) {
  // The test's own write goes straight into the store: any attributes (authenticated ones too), no size
  // rules.
  if (name.empty() || !attributes) Fail("SetVariable by the test needs a name and attributes");
  std::vector<uint8_t> value(data.begin(), data.end());
  if (VariableRecord* record = parts_->variables.Find(name, guid)) {
    record->attributes = attributes;
    record->data = std::move(value);
    return;
  }
  parts_->variables.Add(VariableRecord{std::u16string(name), guid, attributes, std::move(value)});
}

void Machine::DeleteVariable(std::u16string_view name, const efi::Guid& guid) {
  std::u16string terminated(name);
  efi::Ignore(parts_->variables.Set(terminated.c_str(), &guid, 0, 0, nullptr, false));
}

std::vector<VariableRecord> Machine::Variables() const { return parts_->variables.all(); }

std::vector<VariableRecord> Machine::NonVolatileVariables() const {
  std::vector<VariableRecord> kept;
  for (const VariableRecord& record : parts_->variables.all())
    if (record.attributes & va::kNonVolatile) kept.push_back(record);
  return kept;
}

void Machine::FailVariableWrites(std::u16string name, efi::Status status) {
  parts_->variables.FailWhen(
      [name](std::u16string_view candidate, const efi::Guid&) { return candidate == name; }, status);
}

void Machine::FailVariableWritesWhen(std::function<bool(std::u16string_view, const efi::Guid&)> predicate,
                                     efi::Status status) {
  parts_->variables.FailWhen(std::move(predicate), status);
}

void Machine::StopFailingVariableWrites() { parts_->variables.FailWhen(nullptr, EFI_DEVICE_ERROR); }

size_t Machine::variable_writes() const { return parts_->variables.writes(); }

}  // namespace host
