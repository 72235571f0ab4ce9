// Pool memory of the setup core: boot-services data, no header. A buffer that a routine returns belongs to
// the caller; the free helper clears the caller's pointer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>

#include "platform/uefi/base.h"

namespace engine {

void* PoolAlloc(size_t size);      // not cleared; null on failure
void* PoolAllocZero(size_t size);  // cleared
void FreePool(void* buffer);       // tolerates null

template <class T>
efi::Status FreePoolAndClear(T** pointer) {
  if (!pointer || !*pointer) return EFI_SUCCESS;
  FreePool(const_cast<void*>(static_cast<const void*>(*pointer)));
  *pointer = nullptr;
  return EFI_SUCCESS;
}

// A zeroed buffer of the new size holding min(old, new) bytes of the old one, which is freed; on failure
// null, and the old buffer stays.
void* ResizePool(void* old_buffer, size_t old_size, size_t new_size);

// 0 when equal, else the difference of the first unequal bytes (a minus b).
int CompareBytes(const void* a, const void* b, size_t length);

// Wipes a UCS-2 text (password entries), frees it and clears the pointer.
void ZeroFreeString(efi::Char16** text);

// Owns one pool buffer.
template <class T>
class PoolPtr {
 public:
  PoolPtr() = default;
  explicit PoolPtr(T* p) : p_(p) {}
  PoolPtr(PoolPtr&& o) : p_(std::exchange(o.p_, nullptr)) {}
  PoolPtr& operator=(PoolPtr&& o) {
    if (this != &o) reset(std::exchange(o.p_, nullptr));
    return *this;
  }
  ~PoolPtr() { reset(); }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  T* release() { return std::exchange(p_, nullptr); }
  void reset(T* p = nullptr) {
    if (p_) FreePool(const_cast<void*>(static_cast<const void*>(p_)));
    p_ = p;
  }

 private:
  T* p_ = nullptr;
};

template <class T>
PoolPtr<T> PoolNew(size_t count = 1) {
  return PoolPtr<T>(static_cast<T*>(PoolAllocZero(sizeof(T) * count)));
}

}  // namespace engine
