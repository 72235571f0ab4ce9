#include "refboard/flash/host/image_signer.h"

#include <sodium.h>

#include <cstring>

namespace board {

bool SignImageFile(std::vector<uint8_t>& file, std::span<const uint8_t, kSecretKeySize> secret_key) {
  if (file.size() < kSignedRegionStart) return false;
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
