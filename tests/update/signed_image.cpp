#include "tests/update/signed_image.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <cstring>

#include "platform/uefi/firmware_volume.h"
#include "platform/uefi/flash_protocol.h"
#include "refboard/flash/host/image_signer.h"
#include "tests/host/machine.h"
#include "update/bios_image.h"

namespace update::test {

Keys::Keys() { crypto_sign_keypair(public_key, secret_key); }

Bytes CapsuleFile(const Bytes& image) {
  Bytes file(kImageOffset, 0);
  std::memcpy(file.data(), &efi::kBiosCapsuleGuid, sizeof(efi::Guid));
  file.insert(file.end(), image.begin(), image.end());
  uint32_t size = uint32_t(file.size());
  std::memcpy(file.data() + update::capsule_header::kImageSize, &size, 4);
  std::memcpy(file.data() + update::capsule_header::kImageOffset, &kImageOffset, 2);
  return file;
}

Bytes SignedImage(const Keys& keys) {
  Bytes image =
      host::BuildFirmwareVolume({{efi::kFlashDriverFileGuid, efi::file_type::kDriver, {{0x10, kDriverPe}}}});
  Bytes file = CapsuleFile(image);
  EXPECT_TRUE(board::WriteImageIdentity(file, "K770T-LYNXES", "49", "02", "06/01/2020"));
  EXPECT_TRUE(board::SignImageFile(file, std::span<const uint8_t, board::kSecretKeySize>(keys.secret_key)));
  return file;
}

Bytes WithAppendedVolume(const Bytes& file, const Bytes& pe) {
  constexpr size_t kProbeStep = 4096;
  Bytes padded = file;
  padded.resize((file.size() + kProbeStep - 1) / kProbeStep * kProbeStep, 0);
  Bytes volume =
      host::BuildFirmwareVolume({{efi::kFlashDriverFileGuid, efi::file_type::kDriver, {{0x10, pe}}}});
  padded.insert(padded.end(), volume.begin(), volume.end());
  return padded;
}

}  // namespace update::test
