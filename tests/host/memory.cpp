// Pool memory and pages, the memory helpers of Boot Services (CopyMem, SetMem, CalculateCrc32).
#include "tests/host/internal/memory.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

#include "tests/host/internal/parts.h"

namespace host {

namespace {
constexpr uint32_t kOemTypesStart = 0x70000000;
constexpr uint32_t kConventional = 7, kPersistent = 14, kUnaccepted = 15;

bool ValidAllocationType(efi::MemoryType type) {
  uint32_t value = uint32_t(type);
  if (value >= Memory::kTypes && value < kOemTypesStart) return false;
  return value != kConventional && value != kPersistent && value != kUnaccepted;
}
}  // namespace

Memory::~Memory() {
  for (auto& [pointer, block] : blocks_) std::free(pointer);
}

size_t Memory::Slot(efi::MemoryType type) { return std::min<size_t>(size_t(type), kTypes); }

size_t Memory::in_use(efi::MemoryType type) const { return by_type_[Slot(type)]; }

void Memory::FailAfter(size_t after, size_t count) {
  fail_from_ = attempts_ + after;
  fail_until_ = count > SIZE_MAX - fail_from_ ? SIZE_MAX : fail_from_ + count;
}

void Memory::StopFailing() {
  fail_from_ = SIZE_MAX;
  fail_until_ = 0;
  fail_when_ = nullptr;
}

bool Memory::ShouldFail(efi::MemoryType type, size_t size) {
  size_t number = attempts_++;
  if (number >= fail_from_ && number < fail_until_) return true;
  return fail_when_ && fail_when_(type, size);
}

void Memory::Account(void* pointer, Block block) {
  blocks_[pointer] = block;
  in_use_ += block.size;
  by_type_[Slot(block.type)] += block.size;
  peak_ = std::max(peak_, in_use_);
}

efi::Status Memory::AllocatePool(efi::MemoryType type, size_t size, void** buffer) {
  if (!buffer || !ValidAllocationType(type)) return EFI_INVALID_PARAMETER;
  *buffer = nullptr;
  if (ShouldFail(type, size)) return EFI_OUT_OF_RESOURCES;
  // Pool is 8-byte aligned in firmware; malloc gives at least that.
  void* pointer = std::malloc(size ? size : 1);
  if (!pointer) return EFI_OUT_OF_RESOURCES;
  std::memset(pointer, kFreshFill, size);
  Account(pointer, Block{type, size, 0});
  *buffer = pointer;
  return EFI_SUCCESS;
}

efi::Status Memory::FreePool(void* buffer) {
  auto it = blocks_.find(buffer);
  if (it == blocks_.end() || it->second.pages) {
    Fail("FreePool(%p): %s", buffer,
         it == blocks_.end() ? "not a live pool block (freed twice, or never allocated)"
                             : "a page allocation (use FreePages)");
    return EFI_INVALID_PARAMETER;
  }
  in_use_ -= it->second.size;
  by_type_[Slot(it->second.type)] -= it->second.size;
  std::free(buffer);
  blocks_.erase(it);
  return EFI_SUCCESS;
}

efi::Status Memory::AllocatePages(efi::AllocateType how, efi::MemoryType type, size_t pages,
                                  efi::PhysicalAddress* at) {
  if (!at || !ValidAllocationType(type) || uint32_t(how) > uint32_t(efi::AllocateType::Address))
    return EFI_INVALID_PARAMETER;
  if (how == efi::AllocateType::Address) return EFI_NOT_FOUND;  // a host process cannot place memory
  if (!pages || ShouldFail(type, pages * kPageSize)) return EFI_OUT_OF_RESOURCES;
  void* pointer = std::aligned_alloc(kPageSize, pages * kPageSize);
  if (!pointer) return EFI_OUT_OF_RESOURCES;
  if (how == efi::AllocateType::MaxAddress &&
      reinterpret_cast<uintptr_t>(pointer) + pages * kPageSize - 1 > *at) {
    std::free(pointer);
    return EFI_NOT_FOUND;
  }
  std::memset(pointer, kFreshFill, pages * kPageSize);
  Account(pointer, Block{type, pages * kPageSize, pages});
  *at = reinterpret_cast<uintptr_t>(pointer);
  return EFI_SUCCESS;
}

efi::Status Memory::FreePages(efi::PhysicalAddress at, size_t pages) {
  void* pointer = reinterpret_cast<void*>(uintptr_t(at));
  auto it = blocks_.find(pointer);
  if (it == blocks_.end() || it->second.pages != pages) {
    Fail("FreePages(%#llx, %zu): %s", (unsigned long long)at, pages,
         it == blocks_.end() ? "not a live page allocation" : "page count differs from the allocation");
    return EFI_NOT_FOUND;
  }
  in_use_ -= it->second.size;
  by_type_[Slot(it->second.type)] -= it->second.size;
  std::free(pointer);
  blocks_.erase(it);
  return EFI_SUCCESS;
}

// --- Boot Services slots ---
namespace {

efi::Status EFIAPI AllocatePool(efi::MemoryType type, uint64_t size, void** buffer) {
  CheckTpl(efi::kTplNotify, "AllocatePool");
  return P().memory.AllocatePool(type, size, buffer);
}

efi::Status EFIAPI FreePool(void* buffer) {
  CheckTpl(efi::kTplNotify, "FreePool");
  return P().memory.FreePool(buffer);
}

efi::Status EFIAPI AllocatePages(efi::AllocateType how, efi::MemoryType type, uint64_t pages,
                                 efi::PhysicalAddress* at) {
  CheckTpl(efi::kTplNotify, "AllocatePages");
  return P().memory.AllocatePages(how, type, pages, at);
}

efi::Status EFIAPI FreePages(efi::PhysicalAddress at, uint64_t pages) {
  CheckTpl(efi::kTplNotify, "FreePages");
  return P().memory.FreePages(at, pages);
}

efi::Status EFIAPI GetMemoryMap(uint64_t* size, efi::MemoryDescriptor* map, uint64_t* key,
                                uint64_t* descriptor_size, uint32_t* version) {
  CheckTpl(efi::kTplNotify, "GetMemoryMap");
  if (!size) return EFI_INVALID_PARAMETER;
  // One block of conventional memory: enough for code that only sizes the map.
  constexpr uint64_t kConventionalPages = 0x20000, kConventionalStart = 0x100000;
  if (*size < sizeof(efi::MemoryDescriptor)) {
    *size = sizeof(efi::MemoryDescriptor);
    return EFI_BUFFER_TOO_SMALL;
  }
  if (!map || !key || !descriptor_size || !version) return EFI_INVALID_PARAMETER;
  *map = efi::MemoryDescriptor{kConventional, kConventionalStart, 0, kConventionalPages, 0};
  *size = sizeof(efi::MemoryDescriptor);
  *key = P().memory.attempts();
  *descriptor_size = sizeof(efi::MemoryDescriptor);
  *version = 1;
  return EFI_SUCCESS;
}

efi::Status EFIAPI CalculateCrc32(const void* data, uint64_t size, uint32_t* crc) {
  if (!data || !size || !crc) return EFI_INVALID_PARAMETER;
  *crc = uint32_t(crc32(0, static_cast<const Bytef*>(data), uInt(size)));
  return EFI_SUCCESS;
}

void EFIAPI CopyMem(void* destination, const void* source, uint64_t size) {
  if (size) std::memmove(destination, source, size);
}

void EFIAPI SetMem(void* buffer, uint64_t size, uint8_t value) {
  if (size) std::memset(buffer, value, size);
}

}  // namespace

void FillMemoryServices(efi::BootServices& bs) {
  bs.AllocatePool.pointer = &AllocatePool;
  bs.FreePool.pointer = &FreePool;
  bs.AllocatePages.pointer = &AllocatePages;
  bs.FreePages.pointer = &FreePages;
  bs.GetMemoryMap.pointer = &GetMemoryMap;
  bs.CalculateCrc32.pointer = &CalculateCrc32;
  bs.CopyMem.pointer = &CopyMem;
  bs.SetMem.pointer = &SetMem;
}

// --- The machine's direct access ---
size_t Machine::PoolInUse() const { return parts_->memory.in_use(); }
size_t Machine::PoolInUse(efi::MemoryType type) const { return parts_->memory.in_use(type); }
size_t Machine::PeakPoolInUse() const { return parts_->memory.peak(); }
size_t Machine::LiveBlocks() const { return parts_->memory.blocks(); }
void Machine::ResetPeak() { parts_->memory.ResetPeak(); }
void Machine::FailAllocations(size_t after, size_t count) { parts_->memory.FailAfter(after, count); }
void Machine::FailAllocationsWhen(std::function<bool(efi::MemoryType, size_t)> predicate) {
  parts_->memory.FailWhen(std::move(predicate));
}
void Machine::StopFailingAllocations() { parts_->memory.StopFailing(); }
size_t Machine::allocation_count() const { return parts_->memory.attempts(); }
bool Machine::IsLiveBlock(const void* pointer) const { return parts_->memory.Live(pointer); }

}  // namespace host
