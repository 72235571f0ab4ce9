// Pool and pages with accounting per memory type and failures on demand.
#pragma once
#include <array>
#include <functional>
#include <map>

#include "platform/uefi/system_table.h"

namespace host {

class Memory {
 public:
  // Fresh pool is filled with this, so that code relying on zeroed pool shows it.
  static constexpr uint8_t kFreshFill = 0xAF;
  static constexpr size_t kPageSize = 4096;
  static constexpr size_t kTypes = 16;  // the standard memory types; OEM and OS types count as one more

  ~Memory();

  efi::Status AllocatePool(efi::MemoryType type, size_t size, void** buffer);
  efi::Status FreePool(void* buffer);
  efi::Status AllocatePages(efi::AllocateType how, efi::MemoryType type, size_t pages,
                            efi::PhysicalAddress* at);
  efi::Status FreePages(efi::PhysicalAddress at, size_t pages);

  size_t in_use() const { return in_use_; }
  size_t in_use(efi::MemoryType type) const;
  size_t peak() const { return peak_; }
  size_t blocks() const { return blocks_.size(); }
  size_t attempts() const { return attempts_; }
  bool Live(const void* pointer) const { return blocks_.count(const_cast<void*>(pointer)) != 0; }
  void ResetPeak() { peak_ = in_use_; }
  void FailAfter(size_t after, size_t count);
  void FailWhen(std::function<bool(efi::MemoryType, size_t)> predicate) { fail_when_ = std::move(predicate); }
  void StopFailing();

 private:
  struct Block {
    efi::MemoryType type;
    size_t size;
    size_t pages;  // 0 for pool
  };
  static size_t Slot(efi::MemoryType type);
  bool ShouldFail(efi::MemoryType type, size_t size);
  void Account(void* pointer, Block block);

  std::map<void*, Block> blocks_;
  std::array<size_t, kTypes + 1> by_type_{};
  size_t in_use_ = 0, peak_ = 0, attempts_ = 0;
  size_t fail_from_ = SIZE_MAX, fail_until_ = 0;
  std::function<bool(efi::MemoryType, size_t)> fail_when_;
};

}  // namespace host
