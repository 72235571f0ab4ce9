// The board's signature over a BIOS image file. A signed file starts with an update capsule header; the
// signature block sits in the bytes between that header and the image offset, which no reader of the
// image uses. The signature (Ed25519, pre-hashed) covers the header and everything from the end of the
// signature block to the end of the file, so the size field, the image offset and every image byte are
// bound by it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace board {

inline constexpr size_t kPublicKeySize = 32;
inline constexpr size_t kSignatureSize = 64;
// The signature block: a marker word, then the signature.
inline constexpr size_t kSignatureBlockOffset = 32;
inline constexpr uint32_t kSignatureMarker = 0x47495342;  // "BSIG"
inline constexpr size_t kSignatureBlockSize = 4 + kSignatureSize;
inline constexpr size_t kSignedRegionStart = kSignatureBlockOffset + kSignatureBlockSize;

// After the signature block, and covered by it: the image's identity, fixed-size NUL-padded ASCII fields.
inline constexpr size_t kIdentityOffset = kSignedRegionStart;
inline constexpr uint32_t kIdentityMarker = 0x44494942;  // "BIID"
inline constexpr size_t kModelField = 32, kVersionField = 4, kDateField = 12;
inline constexpr size_t kIdentitySize = 4 + kModelField + 2 * kVersionField + kDateField;
// The image offset that mkbios gives a signed file: room for the header, the signature and the identity.
inline constexpr uint16_t kSignedImageOffset = 256;
static_assert(kIdentityOffset + kIdentitySize <= kSignedImageOffset);

struct ImageIdentity {
  char model[kModelField + 1];
  char version_major[kVersionField + 1];
  char version_minor[kVersionField + 1];
  char date[kDateField + 1];
};
// The identity record of a signed file; false when the file has none.
bool ReadImageIdentity(std::span<const uint8_t> file, ImageIdentity* identity);

enum class SignatureCheck { Valid, NotSigned, Malformed, BadSignature };

// The two parts of a file that are signed; Malformed when the file cannot hold a signature block.
struct SignedParts {
  std::span<const uint8_t> header;
  std::span<const uint8_t> rest;
};
SignatureCheck SignedPartsOf(std::span<const uint8_t> file, SignedParts* parts);

// Verifies `file` against the board's public key.
SignatureCheck VerifyImageSignature(std::span<const uint8_t> file,
                                    std::span<const uint8_t, kPublicKeySize> key);

// The size of a signed file, read from its capsule header without trusting more: 0 when the first bytes are
// not a signed capsule header.
uint32_t SignedFileSize(const uint8_t* file);

}  // namespace board
