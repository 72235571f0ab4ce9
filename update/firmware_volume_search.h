// Finds a firmware file by GUID in a raw BIOS image, and a section of a given type in it: volumes on 4 KB
// steps, their files, volume images inside files, compressed and GUID-defined sections. Every read is
// bounded by its volume, file or section; nesting and decoded bytes have limits.
#pragma once
#include <cstdint>
#include <span>

#include "platform/uefi/base.h"
#include "update/net/owned_bytes.h"

namespace update {

// How deep volumes, files and encapsulating sections may nest inside each other.
inline constexpr int kMaxFfsNesting = 8;
// Decoded sections of one search together, and how many buffers they may take.
inline constexpr uint64_t kMaxDecodedBytes = 64ull << 20;
inline constexpr size_t kMaxDecodedBuffers = 8;

// The firmware services a search may need. The firmware wiring uses the Decompress protocol and the
// GUID-defined section extraction protocols; tests use fakes.
class SectionServices {
 public:
  // The UEFI Decompress protocol is there. Without it no compression section is opened, whatever its type.
  virtual bool HasDecompress() = 0;
  // Standard (type 1) compression through that protocol.
  virtual efi::Status Decompress(std::span<const uint8_t> data, net::OwnedBytes* out) = 0;
  // ExtractSection of the protocol named `definition`: EFI_NOT_FOUND when there is none.
  virtual efi::Status ExtractGuided(const efi::Guid& definition, std::span<const uint8_t> section,
                                    net::OwnedBytes* out, uint32_t* authentication_status) = 0;

 protected:
  ~SectionServices() = default;
};

struct FfsFile {
  std::span<const uint8_t> bytes;  // header included
  size_t header_size;              // 24, or 32 for a large file
  uint8_t type;
};

struct FfsSection {
  std::span<const uint8_t> bytes;  // header included
  size_t header_size;              // 4, or 8 with an extended size
  std::span<const uint8_t> data() const { return bytes.subspan(header_size); }
};

// One search; sections found inside decoded data stay valid as long as the search object lives.
class FfsSearch {
 public:
  explicit FfsSearch(SectionServices& services) : services_(services) {}

  // FindFfsFileInVolume.
  efi::Status FindFile(std::span<const uint8_t> image, const efi::Guid& file, FfsFile* out);
  // FindFfsSection: with `file` the image is searched for that file first; without, `image` is a run of
  // sections.
  efi::Status FindSection(std::span<const uint8_t> image, const efi::Guid* file, uint8_t type,
                          FfsSection* out);

 private:
  efi::Status FindFileAt(std::span<const uint8_t> image, const efi::Guid& file, FfsFile* out, int depth);
  efi::Status FindInSections(std::span<const uint8_t> sections, size_t minimum_rest, uint8_t type,
                             FfsSection* out, int depth);
  efi::Status ExtractCompressed(const FfsSection& section, uint8_t type, FfsSection* out, int depth);
  // Keeps a decoded buffer for the life of the search; false when the limits would be passed.
  bool Keep(net::OwnedBytes&& decoded, std::span<const uint8_t>* kept);

  SectionServices& services_;
  net::OwnedBytes decoded_[kMaxDecodedBuffers];
  size_t decoded_count_ = 0;
  uint64_t decoded_bytes_ = 0;
};

// The LZMA ("alone" format: 5 property bytes, an 8-byte decoded size, the stream) decoder of compression
// sections of other types. EFI_INVALID_PARAMETER for 13 bytes or less, EFI_BAD_BUFFER_SIZE above `limit`,
// EFI_VOLUME_CORRUPTED for a stream that does not decode to its size.
efi::Status DecodeLzma(std::span<const uint8_t> data, uint64_t limit, net::OwnedBytes* out);

}  // namespace update
