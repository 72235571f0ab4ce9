// Signs a BIOS image file with the board's secret key (build tools and tests only).
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "refboard/flash/image_signature.h"

namespace board {

inline constexpr size_t kSecretKeySize = 64;

// Writes the identity record into `file` (fields cut to their size); false when the file has no room.
bool WriteImageIdentity(std::vector<uint8_t>& file, const char* model, const char* version_major,
                        const char* version_minor, const char* date);

// Writes the signature block into `file`, a capsule file whose image offset leaves room for it; false
// when it does not.
bool SignImageFile(std::vector<uint8_t>& file, std::span<const uint8_t, kSecretKeySize> secret_key);

}  // namespace board
