/*
 * Decides which bytes of a capsule file the signature covers, verifies the signature over them and
 * reads the identity fields. Signing and verifying both take their two spans from SignedPartsOf,
 * so they hash the same bytes in the same order. ReadImageIdentity and SignedFileSize do no
 * signature check: what they return is only the file's claim until VerifyImageSignature gives
 * Valid.
 */
#include "refboard/flash/image_signature.h"

#include <sodium.h>

#include <cstring>

#include "platform/byte_reader.h"
#include "platform/uefi/flash_protocol.h"

namespace board {

namespace {
constexpr size_t kCapsuleSizeField = 24;
constexpr size_t kCapsuleOffsetField = 28;
constexpr size_t kCapsuleHeaderSize = 32;
}  // namespace

SignatureCheck SignedPartsOf(std::span<const uint8_t> file, SignedParts* parts) {
  platform::ByteReader reader(file);
  if (!reader.Fits(0, kSignedRegionStart)) return SignatureCheck::NotSigned;
  if (reader.PeekAt<efi::Guid>(0) != efi::kBiosCapsuleGuid) return SignatureCheck::NotSigned;
  if (reader.PeekAt<uint32_t>(kSignatureBlockOffset) != kSignatureMarker) return SignatureCheck::NotSigned;
  // The size must match exactly: a truncated file and one with extra bytes at the end are both
  // Malformed.
  if (reader.PeekAt<uint32_t>(kCapsuleSizeField) != file.size()) return SignatureCheck::Malformed;
  uint16_t image_offset = reader.PeekAt<uint16_t>(kCapsuleOffsetField);
  // The signed region starts at 32 + 4 + 64 = 100, so 100 is the lowest offset that keeps the
  // image clear of the signature block.
  if (image_offset < kSignedRegionStart || image_offset >= file.size()) return SignatureCheck::Malformed;
  parts->header = file.first(kCapsuleHeaderSize);
  parts->rest = file.subspan(kSignedRegionStart);
  return SignatureCheck::Valid;
}

SignatureCheck VerifyImageSignature(std::span<const uint8_t> file,
                                    std::span<const uint8_t, kPublicKeySize> key) {
  SignedParts parts;
  SignatureCheck check = SignedPartsOf(file, &parts);
  if (check != SignatureCheck::Valid) return check;
  crypto_sign_state state;
  crypto_sign_init(&state);
  crypto_sign_update(&state, parts.header.data(), parts.header.size());
  crypto_sign_update(&state, parts.rest.data(), parts.rest.size());
  uint8_t signature[kSignatureSize];
  std::memcpy(signature, file.data() + kSignatureBlockOffset + 4, kSignatureSize);
  return crypto_sign_final_verify(&state, signature, key.data()) == 0 ? SignatureCheck::Valid
                                                                      : SignatureCheck::BadSignature;
}

bool ReadImageIdentity(std::span<const uint8_t> file, ImageIdentity* identity) {
  platform::ByteReader reader(file);
  if (!reader.Fits(kIdentityOffset, kIdentitySize) ||
      reader.PeekAt<uint32_t>(kIdentityOffset) != kIdentityMarker)
    return false;
  reader.Seek(kIdentityOffset + 4);
  auto field = [&](char* to, size_t n) {
    std::span<const uint8_t> bytes = reader.Bytes(n);
    size_t i = 0;
    // The first byte outside printable ASCII, such as the zero padding, ends the text. A model
    // that fills all 32 bytes still gets its terminator, in the array's extra byte.
    for (; i < n && bytes[i] >= 0x20 && bytes[i] < 0x7F; i++) to[i] = char(bytes[i]);
    to[i] = 0;
  };
  field(identity->model, kModelField);
  field(identity->version_major, kVersionField);
  field(identity->version_minor, kVersionField);
  field(identity->date, kDateField);
  return true;
}

// There is no length argument, so the caller must provide at least 100 readable bytes.
uint32_t SignedFileSize(const uint8_t* file) {
  platform::ByteReader header(file, kSignedRegionStart);
  if (header.PeekAt<efi::Guid>(0) != efi::kBiosCapsuleGuid) return 0;
  if (header.PeekAt<uint32_t>(kSignatureBlockOffset) != kSignatureMarker) return 0;
  return header.PeekAt<uint32_t>(kCapsuleSizeField);
}

}  // namespace board
