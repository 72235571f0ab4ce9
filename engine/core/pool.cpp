#include "engine/core/pool.h"

#include <cstring>

#include "platform/system.h"

namespace engine {

void* PoolAlloc(size_t size) {
  void* buffer = nullptr;
  if (!platform::Sys().boot) return nullptr;
  if (efi::IsError(platform::Boot().AllocatePool(efi::MemoryType::BootServicesData, size, &buffer)))
    return nullptr;
  return buffer;
}

void* PoolAllocZero(size_t size) {
  void* buffer = PoolAlloc(size);
  if (buffer) std::memset(buffer, 0, size);
  return buffer;
}

void FreePool(void* buffer) {
  if (buffer && platform::Sys().boot) efi::Ignore(platform::Boot().FreePool(buffer));
}

void* ResizePool(void* old_buffer, size_t old_size, size_t new_size) {
  void* buffer = PoolAllocZero(new_size);
  if (!buffer) return nullptr;
  if (old_buffer) {
    std::memcpy(buffer, old_buffer, old_size < new_size ? old_size : new_size);
    FreePool(old_buffer);
  }
  return buffer;
}

int CompareBytes(const void* a, const void* b, size_t length) {
  auto* p = static_cast<const uint8_t*>(a);
  auto* q = static_cast<const uint8_t*>(b);
  size_t i = 0;
  // Eight bytes at a time once both sides share alignment; the unequal word is then searched bytewise.
  if ((uintptr_t(p) & 7) == (uintptr_t(q) & 7)) {
    while (i < length && (uintptr_t(p + i) & 7)) {
      if (p[i] != q[i]) return int(p[i]) - int(q[i]);
      i++;
    }
    while (i + 8 <= length) {
      uint64_t x, y;
      std::memcpy(&x, p + i, 8);
      std::memcpy(&y, q + i, 8);
      if (x != y) break;
      i += 8;
    }
  }
  for (; i < length; i++)
    if (p[i] != q[i]) return int(p[i]) - int(q[i]);
  return 0;
}

void ZeroFreeString(efi::Char16** text) {
  if (!text || !*text) return;
  volatile efi::Char16* c = *text;
  while (*c) *c++ = 0;
  FreePool(*text);
  *text = nullptr;
}

}  // namespace engine
