/*
 * Fills in the bytes ahead of the image in a file held in memory: an identity record and a
 * signature block made with the secret key. The identity lies inside the signed region, so it must
 * be written before signing; changing it afterwards breaks the signature. Both functions edit the
 * caller's vector in place and do not resize it.
 */
#include "refboard/flash/host/image_signer.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>

namespace board {

bool WriteImageIdentity(std::vector<uint8_t>& file, const char* model, const char* version_major,
                        const char* version_minor, const char* date) {
  if (file.size() < kIdentityOffset + kIdentitySize) return false;
  uint8_t* at = file.data() + kIdentityOffset;
  std::memcpy(at, &kIdentityMarker, sizeof(kIdentityMarker));
  at += sizeof(kIdentityMarker);
  auto field = [&](const char* text, size_t n) {
    std::memset(at, 0, n);
    // Fixed-width fields, zero-padded: a full-width text has no terminator.
    // NOLINTNEXTLINE(bugprone-not-null-terminated-result)
    std::memcpy(at, text, std::min(std::strlen(text), n));
    at += n;
  };
  field(model, kModelField);
  field(version_major, kVersionField);
  field(version_minor, kVersionField);
  field(date, kDateField);
  return true;
}

bool SignImageFile(std::vector<uint8_t>& file, std::span<const uint8_t, kSecretKeySize> secret_key) {
  if (file.size() < kSignedRegionStart) return false;
  // SignedPartsOf answers NotSigned without the marker, so it goes in first and stays in the file
  // even if a later step fails.
  std::memcpy(file.data() + kSignatureBlockOffset, &kSignatureMarker, sizeof(kSignatureMarker));
  SignedParts parts;
  if (SignedPartsOf(file, &parts) != SignatureCheck::Valid) return false;
  crypto_sign_state state;
  crypto_sign_init(&state);
  crypto_sign_update(&state, parts.header.data(), parts.header.size());
  crypto_sign_update(&state, parts.rest.data(), parts.rest.size());
  return crypto_sign_final_create(&state, file.data() + kSignatureBlockOffset + sizeof(kSignatureMarker),
                                  nullptr, secret_key.data()) == 0;
}

}  // namespace board
