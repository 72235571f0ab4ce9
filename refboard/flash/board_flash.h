// The board's flash device behind the flash protocol. The resident instance is the running firmware's:
// its check verifies the board's signature over the whole image file. An image's own flash driver is a
// second instance, which checks the same signature and writes the image to the flash store.
#pragma once
#include <cstdint>
#include <span>

#include "platform/uefi/flash_protocol.h"
#include "refboard/flash/image_signature.h"

namespace board {

// Where flashed images go; in firmware a store the VM test reads back, in tests memory.
class FlashStore {
 public:
  virtual efi::Status Write(std::span<const uint8_t> image) = 0;

 protected:
  ~FlashStore() = default;
};

// The operations take no instance pointer, so each instance lives in a slot of its own.
enum class FlashSlot : uint8_t { Resident, Image, kCount };

struct FlashIdentity {
  const char* model;
  const char* version_major;
  const char* version_minor;
  const char* date;
};

class BoardFlash {
 public:
  static constexpr uint32_t kBlocks = 16;

  BoardFlash(FlashSlot slot, FlashIdentity identity, std::span<const uint8_t, kPublicKeySize> key,
             FlashStore* store);
  ~BoardFlash();
  BoardFlash(const BoardFlash&) = delete;
  BoardFlash& operator=(const BoardFlash&) = delete;

  efi::FlashProtocol* protocol() { return &protocol_; }
  uint32_t flags() const { return flags_; }

  uint32_t Check(const uint8_t* image);
  uint32_t Update(const uint8_t* image, efi::FlashProgress progress);

 private:
  // The file that `image` starts, when it is signed with the board's key.
  std::span<const uint8_t> Verified(const uint8_t* image);
  void Fail(const char* text) {
    failure_ = text;
    efi::SetFlashInfoPointer(&info_, efi::flash_info::kFailure, failure_);
  }

  // The image's driver shows the identity of the file it accepted.
  void Adopt(std::span<const uint8_t> file);

  FlashSlot slot_;
  FlashIdentity identity_;
  ImageIdentity adopted_{};
  uint8_t key_[kPublicKeySize];
  FlashStore* store_;
  efi::FlashProtocol protocol_{};
  efi::FlashProtocolInfo info_{};
  uint32_t flags_ = 0;
  uint32_t counter_ = kBlocks;  // blocks still to write
  const char* failure_ = "";
};

}  // namespace board
