// Every block that the test program frees through operator delete passes a watch first: while a pattern is
// watched, each freed block that still holds it is counted. Secrets are to be wiped before their memory goes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace update::test {

// At most kMostWatchedBytes of the pattern are kept.
inline constexpr size_t kMostWatchedBytes = 64;
void WatchFreedMemory(std::span<const uint8_t> pattern);
// Stops the watch; the number of freed blocks that held the pattern.
size_t StopWatchingFreedMemory();

}  // namespace update::test
