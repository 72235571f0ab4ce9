// bios_sign: the board's image signing key and signatures.
//   bios_sign keygen SECRET_KEY_FILE PUBLIC_KEY_HEADER   a new key pair; the header carries the public key
//   bios_sign sign SECRET_KEY_FILE FILE MODEL MAJOR MINOR DATE
//                                                        writes the identity record and the signature into
//                                                        FILE
#include <sodium.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "refboard/flash/host/image_signer.h"

namespace {

// The exit status for a wrong command line, apart from the 1 that a failed operation gives.
constexpr int kUsage = 2;

// A file that cannot be opened reads as an empty vector, so Sign turns a missing key file away by
// its size.
std::vector<uint8_t> ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
bool WriteFile(const char* path, const void* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), std::streamsize(size));
  return bool(out);
}

// The header is opened only after WriteFile reported the secret key as written.
int KeyGen(const char* secret_path, const char* header_path) {
  uint8_t public_key[board::kPublicKeySize];
  uint8_t secret_key[board::kSecretKeySize];
  crypto_sign_keypair(public_key, secret_key);
  if (!WriteFile(secret_path, secret_key, sizeof(secret_key))) return 1;
  sodium_memzero(secret_key, sizeof(secret_key));
  std::FILE* header = std::fopen(header_path, "w");
  if (!header) return 1;
  std::fprintf(header,
               "// Made by the build: the public half of the board's image signing key.\n#pragma once\n"
               "#include <cstdint>\n\nnamespace board {\ninline constexpr uint8_t kBoardPublicKey[] = {");
  for (size_t i = 0; i < sizeof(public_key); i++)
    std::fprintf(header, "%s0x%02X", i ? ", " : "", public_key[i]);
  std::fprintf(header, "};\n}  // namespace board\n");
  // The text is buffered until the close, so a write that fails late, as on a full disk, shows
  // here and gives status 1.
  return std::fclose(header) == 0 ? 0 : 1;
}

// Both changes are made to the copy in memory; the file on disk stays as it was until the last
// line writes it back whole.
int Sign(char** argv) {
  std::vector<uint8_t> secret = ReadFile(argv[2]);
  std::vector<uint8_t> file = ReadFile(argv[3]);
  // The fixed-extent span built below requires exactly this many bytes; another length would be
  // undefined behaviour.
  if (secret.size() != board::kSecretKeySize) {
    std::fprintf(stderr, "bios_sign: %s is not a secret key\n", argv[2]);
    return 1;
  }
  // The identity goes in first, so it is already in place when the signature is made.
  if (!board::WriteImageIdentity(file, argv[4], argv[5], argv[6], argv[7]) ||
      !board::SignImageFile(file,
                            std::span<const uint8_t, board::kSecretKeySize>(secret.data(), secret.size()))) {
    std::fprintf(stderr, "bios_sign: %s is not a capsule file with room for a signature\n", argv[3]);
    return 1;
  }
  sodium_memzero(secret.data(), secret.size());
  return WriteFile(argv[3], file.data(), file.size()) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // libsodium must be initialised before its other calls. It returns 1 when that was done already,
  // so only a negative value is a failure.
  if (sodium_init() < 0) return 1;
  if (argc == 4 && std::strcmp(argv[1], "keygen") == 0) return KeyGen(argv[2], argv[3]);
  if (argc == 8 && std::strcmp(argv[1], "sign") == 0) return Sign(argv);
  std::fprintf(stderr, "usage: bios_sign keygen SECRET HEADER | sign SECRET FILE MODEL MAJOR MINOR DATE\n");
  return kUsage;
}
