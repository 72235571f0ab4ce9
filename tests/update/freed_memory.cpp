#include "tests/update/freed_memory.h"

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace update::test {
namespace {

// No allocation may happen in here: it runs inside operator delete.
uint8_t g_pattern[kMostWatchedBytes];
size_t g_pattern_size = 0;
size_t g_hits = 0;

void CheckFreed(const void* block, size_t size) {
  if (!g_pattern_size || !block || size < g_pattern_size) return;
  if (memmem(block, size, g_pattern, g_pattern_size)) g_hits++;
}

}  // namespace

void WatchFreedMemory(std::span<const uint8_t> pattern) {
  g_pattern_size = pattern.size() < kMostWatchedBytes ? pattern.size() : kMostWatchedBytes;
  std::memcpy(g_pattern, pattern.data(), g_pattern_size);
  g_hits = 0;
}

size_t StopWatchingFreedMemory() {
  g_pattern_size = 0;
  return g_hits;
}

}  // namespace update::test

void* operator new(size_t size) {
  void* block = std::malloc(size ? size : 1);
  if (!block) std::abort();
  return block;
}
void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* block) noexcept {
  if (block) update::test::CheckFreed(block, malloc_usable_size(block));
  std::free(block);
}
void operator delete[](void* block) noexcept { operator delete(block); }
void operator delete(void* block, size_t) noexcept { operator delete(block); }
void operator delete[](void* block, size_t) noexcept { operator delete(block); }
