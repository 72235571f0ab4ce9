// The one way to read bytes that came from outside (variables, IFR, images, files, packets): every read is
// bounds-checked, a failed read leaves the reader failed, and nothing is ever read through a cast pointer.
#pragma once
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

namespace platform {

class ByteReader {
 public:
  ByteReader() = default;
  explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  ByteReader(const void* data, size_t size) : bytes_(static_cast<const uint8_t*>(data), data ? size : 0) {}

  // False once any read, skip or seek went past the end.
  bool ok() const { return ok_; }
  size_t position() const { return position_; }
  size_t size() const { return bytes_.size(); }
  size_t remaining() const { return ok_ ? bytes_.size() - position_ : 0; }
  bool AtEnd() const { return remaining() == 0; }
  std::span<const uint8_t> bytes() const { return bytes_; }
  // The bytes from the current position to the end.
  std::span<const uint8_t> Rest() const {
    return ok_ ? bytes_.subspan(position_) : std::span<const uint8_t>{};
  }

  // Reads a little-endian trivially copyable value; 0 (value-initialised) on failure.
  template <class T>
  T Read() {
    static_assert(std::is_trivially_copyable_v<T>);
    T value{};
    if (Take(sizeof(T))) std::memcpy(&value, bytes_.data() + position_ - sizeof(T), sizeof(T));
    return value;
  }
  uint8_t U8() { return Read<uint8_t>(); }
  uint16_t U16() { return Read<uint16_t>(); }
  uint32_t U32() { return Read<uint32_t>(); }
  uint64_t U64() { return Read<uint64_t>(); }
  // Big-endian (network order) integers.
  uint16_t Be16() {
    uint16_t v = U16();
    return uint16_t(v >> 8 | v << 8);
  }
  uint32_t Be32() { return __builtin_bswap32(U32()); }

  // The next n bytes as a span (empty and failed when they do not fit).
  std::span<const uint8_t> Bytes(size_t n) {
    if (!Take(n)) return {};
    return bytes_.subspan(position_ - n, n);
  }
  // A reader over the next n bytes; this reader moves past them.
  ByteReader Sub(size_t n) {
    std::span<const uint8_t> part = Bytes(n);
    ByteReader r(part);
    r.ok_ = ok_;
    return r;
  }
  bool Skip(size_t n) { return Take(n); }
  bool Seek(size_t offset) {
    if (!ok_ || offset > bytes_.size()) return ok_ = false;
    position_ = offset;
    return true;
  }
  // Reads at an absolute offset without moving; value-initialised when it does not fit.
  template <class T>
  T PeekAt(size_t offset) const {
    static_assert(std::is_trivially_copyable_v<T>);
    T value{};
    if (offset <= bytes_.size() && sizeof(T) <= bytes_.size() - offset)
      std::memcpy(&value, bytes_.data() + offset, sizeof(T));
    return value;
  }
  // True when n bytes are there at offset.
  bool Fits(size_t offset, size_t n) const { return offset <= bytes_.size() && n <= bytes_.size() - offset; }

 private:
  bool Take(size_t n) {
    if (!ok_ || n > bytes_.size() - position_) return ok_ = false;
    position_ += n;
    return true;
  }

  std::span<const uint8_t> bytes_;
  size_t position_ = 0;
  bool ok_ = true;
};

}  // namespace platform
