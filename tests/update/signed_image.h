// Test images for the flash routine: a board key pair, a flash driver image in a firmware volume, the update
// capsule around it, signed with the key, and a flash store that records what was written.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "refboard/flash/board_flash.h"
#include "refboard/flash/board_public_key.h"
#include "refboard/flash/host/image_signer.h"

namespace update::test {

using Bytes = std::vector<uint8_t>;
inline constexpr uint16_t kImageOffset = board::kSignedImageOffset;
inline const Bytes kDriverPe = {'M', 'Z', 0x90, 0, 'f', 'l', 'a', 's', 'h'};
// Another flash driver, carried by a volume that someone appended to a signed file.
inline const Bytes kForeignPe = {'M', 'Z', 0x90, 0, 'f', 'o', 'r', 'e', 'i', 'g', 'n'};
inline constexpr board::FlashIdentity kRunning{"K770T-LYNXES", "48", "01", "04/25/2019"};
inline constexpr board::FlashIdentity kUnchecked{"", "", "", ""};

struct Keys {
  uint8_t public_key[board::kPublicKeySize];
  uint8_t secret_key[board::kSecretKeySize];
  Keys();
  std::span<const uint8_t, board::kPublicKeySize> Public() const {
    return std::span<const uint8_t, board::kPublicKeySize>(public_key);
  }
};

Bytes CapsuleFile(const Bytes& image);
// Model K770T-LYNXES, version "49" "02", date 06/01/2020.
Bytes SignedImage(const Keys& keys);

// `file` padded with zeros to the next 4 KB and followed by a volume whose flash driver file holds `pe`: the
// signature still covers the file's own bytes, and the volume sits where a search of the whole file probes.
Bytes WithAppendedVolume(const Bytes& file, const Bytes& pe);

struct Store final : board::FlashStore {
  Bytes flashed;
  bool fail = false;
  efi::Status Write(std::span<const uint8_t> image) override {
    if (fail) return EFI_DEVICE_ERROR;
    flashed.assign(image.begin(), image.end());
    return EFI_SUCCESS;
  }
};

}  // namespace update::test
