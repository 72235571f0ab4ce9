// The variable store with the firmware's rules and write failures on demand.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "tests/host/machine.h"

namespace host {

class VariableStore {
 public:
  // As in the VM: the largest variable (header, name and data) and the non-volatile store.
  static constexpr size_t kMaxVariableSize = 0x8400;
  static constexpr size_t kStoreSize = 256 * 1024;
  static constexpr size_t kVolatileStoreSize = 64 * 1024;
  // Bytes a variable's header takes in the store.
  static constexpr size_t kHeaderSize = 60;

  efi::Status Get(const efi::Char16* name, const efi::Guid* guid, uint32_t* attributes, uint64_t* size,
                  void* data) const;
  efi::Status GetNextName(uint64_t* name_size, efi::Char16* name, efi::Guid* guid) const;
  efi::Status Set(const efi::Char16* name, const efi::Guid* guid, uint32_t attributes, uint64_t size,
                  const void* data, bool inject_failures);
  efi::Status Query(uint32_t attributes, uint64_t* max_storage, uint64_t* remaining,
                    uint64_t* max_variable) const;

  VariableRecord* Find(std::u16string_view name, const efi::Guid& guid);
  const VariableRecord* Find(std::u16string_view name, const efi::Guid& guid) const;
  const std::vector<VariableRecord>& all() const { return store_; }
  void Load(std::vector<VariableRecord> records) { store_ = std::move(records); }
  void Add(VariableRecord record) { store_.push_back(std::move(record)); }
  void DropVolatile();

  void FailWhen(std::function<bool(std::u16string_view, const efi::Guid&)> predicate, efi::Status status) {
    fail_when_ = std::move(predicate);
    fail_status_ = status;
  }
  size_t writes() const { return writes_; }

 private:
  size_t Used(bool non_volatile) const;
  std::vector<VariableRecord> store_;
  std::function<bool(std::u16string_view, const efi::Guid&)> fail_when_;
  efi::Status fail_status_ = EFI_DEVICE_ERROR;
  size_t writes_ = 0;
};

}  // namespace host
