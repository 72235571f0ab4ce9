// A list of plain records on the heap that grows as entries come: the volume and folder lists hold as many as
// the machine has. Growing can fail and says so; nothing here aborts.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

namespace update {

template <typename T>
class GrowingList {
  static_assert(std::is_trivially_copyable_v<T>, "entries are moved as bytes");

 public:
  GrowingList() = default;
  GrowingList(const GrowingList&) = delete;
  GrowingList& operator=(const GrowingList&) = delete;
  GrowingList(GrowingList&& other) noexcept { *this = std::move(other); }
  GrowingList& operator=(GrowingList&& other) noexcept {
    if (this != &other) {
      Reset();
      items_ = std::exchange(other.items_, nullptr);
      size_ = std::exchange(other.size_, 0);
      capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
  }
  ~GrowingList() { Reset(); }

  // A new zeroed entry at the end; null when memory runs out (the list is then unchanged).
  T* Append() {
    if (size_ == capacity_ && !Reserve(capacity_ ? capacity_ * 2 : kFirstCapacity)) return nullptr;
    T* item = &items_[size_++];
    std::memset(static_cast<void*>(item), 0, sizeof(T));
    return item;
  }
  // Exactly `size` zeroed entries; false (and empty) when memory runs out.
  [[nodiscard]] bool Resize(size_t size) {
    size_ = 0;
    if (size > capacity_ && !Reserve(size)) return false;
    if (size) std::memset(static_cast<void*>(items_), 0, size * sizeof(T));
    size_ = size;
    return true;
  }
  void Reset() {
    free(items_);
    items_ = nullptr;
    size_ = capacity_ = 0;
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](size_t i) { return items_[i]; }
  const T& operator[](size_t i) const { return items_[i]; }
  T* data() { return items_; }
  const T* data() const { return items_; }

 private:
  static constexpr size_t kFirstCapacity = 16;
  bool Reserve(size_t capacity) {
    if (capacity > SIZE_MAX / sizeof(T)) return false;
    void* grown = realloc(items_, capacity * sizeof(T));
    if (!grown) return false;
    items_ = static_cast<T*>(grown);
    capacity_ = capacity;
    return true;
  }
  T* items_ = nullptr;
  size_t size_ = 0, capacity_ = 0;
};

}  // namespace update
