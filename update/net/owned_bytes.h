// A heap buffer that one owner frees. Allocation can fail and says so; nothing here aborts.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <utility>

namespace update::net {

class OwnedBytes {
 public:
  OwnedBytes() = default;
  OwnedBytes(const OwnedBytes&) = delete;
  OwnedBytes& operator=(const OwnedBytes&) = delete;
  OwnedBytes(OwnedBytes&& other) noexcept { *this = std::move(other); }
  OwnedBytes& operator=(OwnedBytes&& other) noexcept {
    if (this != &other) {
      Reset();
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
    }
    return *this;
  }
  ~OwnedBytes() { Reset(); }

  // Replaces the contents with `size` unspecified bytes; false (and empty) when memory runs out.
  [[nodiscard]] bool Allocate(size_t size) {
    Reset();
    data_ = static_cast<uint8_t*>(malloc(size ? size : 1));
    if (!data_) return false;
    size_ = size;
    return true;
  }
  // Keeps the first `size` bytes (never grows).
  void Shrink(size_t size) {
    if (size < size_) size_ = size;
  }
  void Reset() {
    free(data_);
    data_ = nullptr;
    size_ = 0;
  }
  // Hands the memory to the caller, who frees it with free().
  uint8_t* Release() {
    size_ = 0;
    return std::exchange(data_, nullptr);
  }

  uint8_t* data() { return data_; }
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::span<uint8_t> span() { return {data_, size_}; }
  std::span<const uint8_t> span() const { return {data_, size_}; }

 private:
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace update::net
