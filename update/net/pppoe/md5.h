// MD5 (RFC 1321), for the CHAP response only: the protocol fixes the digest, and nothing of ours relies on
// it as a security barrier.
#pragma once
#include <cstdint>
#include <span>

namespace update::net {

inline constexpr size_t kMd5DigestBytes = 16;

class Md5 {
 public:
  Md5();
  void Update(std::span<const uint8_t> bytes);
  void Final(uint8_t (&digest)[kMd5DigestBytes]);

 private:
  void Transform(const uint8_t* block);
  uint32_t state_[4];
  uint64_t length_ = 0;  // bytes so far
  uint8_t buffer_[64];
};

}  // namespace update::net
