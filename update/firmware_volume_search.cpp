#include "update/firmware_volume_search.h"

#include <lzma.h>

#include <cstring>

#include "platform/byte_reader.h"
#include "platform/uefi/firmware_volume.h"
#include "update/net/net_log.h"

namespace update {
namespace {

using net::Log;

constexpr size_t kVolumeProbeStep = 4096;
constexpr size_t kVolumeLengthOffset = 32;
constexpr size_t kVolumeSignatureOffset = 40;
constexpr uint32_t kVolumeSignature = 0x4856465F;  // "_FVH"
constexpr size_t kVolumeHeaderLengthOffset = 48;
constexpr size_t kVolumeExtHeaderOffsetOffset = 52;
constexpr size_t kVolumeMinimumHeader = 0x48;
constexpr size_t kExtHeaderSizeOffset = 16;
constexpr size_t kFileAlignment = 8;
constexpr size_t kSectionAlignment = 4;

constexpr size_t kFileTypeOffset = 18;
constexpr size_t kFileAttributesOffset = 19;
constexpr size_t kFileSizeOffset = 20;
constexpr size_t kFileStateOffset = 23;
constexpr size_t kFileExtendedSizeOffset = 24;
constexpr size_t kFileHeaderBytes = 24;
constexpr size_t kLargeFileHeaderBytes = 32;
constexpr uint8_t kLargeFileAttribute = 0x01;
constexpr uint8_t kErasedState = 0xFF;
constexpr uint8_t kPadFileType = 0xF0;
constexpr uint8_t kVolumeImageSectionType = 0x17;

constexpr size_t kSectionHeaderBytes = 4;
constexpr size_t kSectionExtendedHeaderBytes = 8;
constexpr uint32_t kSectionSizeInExtendedField = 0xFFFFFF;
constexpr uint32_t kErasedWord = 0xFFFFFFFF;
// A file's sections are walked while at least this much of the file is left.
constexpr size_t kFileMinimumRest = 28 - kFileHeaderBytes;
constexpr size_t kSectionsMinimumRest = 4;

// Compression section: type at 4 (after the uncompressed length), data from 5 past the common header.
constexpr size_t kCompressionTypeOffset = 4;
constexpr size_t kCompressionDataOffset = 5;
constexpr uint8_t kNotCompressed = 0;
constexpr uint8_t kStandardCompression = 1;
constexpr size_t kGuidBytes = 16;
// EFI_AUTH_STATUS_TEST_FAILED: the extraction checked the section and it failed.
constexpr uint32_t kAuthenticationTestFailed = 0x08;

constexpr size_t kLzmaHeaderBytes = 13;
constexpr size_t kLzmaSizeOffset = 5;
constexpr uint64_t kLzmaMemoryLimit = 128ull << 20;

size_t AlignUp(size_t v, size_t a) { return (v + a - 1) & ~(a - 1); }
uint32_t Size24(const platform::ByteReader& r, size_t at) {
  return uint32_t(r.PeekAt<uint8_t>(at)) | uint32_t(r.PeekAt<uint8_t>(at + 1)) << 8 |
         uint32_t(r.PeekAt<uint8_t>(at + 2)) << 16;
}

// The section at the start of `rest`: false when its header or size does not fit.
bool ReadSection(std::span<const uint8_t> rest, FfsSection* out) {
  platform::ByteReader r(rest);
  if (!r.Fits(0, kSectionHeaderBytes)) return false;
  uint64_t size = Size24(r, 0);
  size_t header = kSectionHeaderBytes;
  if (size == kSectionSizeInExtendedField) {
    if (!r.Fits(0, kSectionExtendedHeaderBytes)) return false;
    size = r.PeekAt<uint32_t>(kSectionHeaderBytes);
    header = kSectionExtendedHeaderBytes;
  }
  if (size < header || size > rest.size()) return false;
  *out = {rest.first(size_t(size)), header};
  return true;
}

}  // namespace

efi::Status DecodeLzma(std::span<const uint8_t> data, uint64_t limit, net::OwnedBytes* out) {
  if (data.size() <= kLzmaHeaderBytes) return EFI_INVALID_PARAMETER;
  uint64_t size = platform::ByteReader(data).PeekAt<uint64_t>(kLzmaSizeOffset);
  if (size > limit) return EFI_BAD_BUFFER_SIZE;
  if (!out->Allocate(size_t(size))) return EFI_OUT_OF_RESOURCES;
  lzma_stream stream = LZMA_STREAM_INIT;
  if (lzma_alone_decoder(&stream, kLzmaMemoryLimit) != LZMA_OK) return EFI_OUT_OF_RESOURCES;
  stream.next_in = data.data();
  stream.avail_in = data.size();
  stream.next_out = out->data();
  stream.avail_out = out->size();
  lzma_ret result = lzma_code(&stream, LZMA_FINISH);
  size_t produced = out->size() - stream.avail_out;
  lzma_end(&stream);
  if (result != LZMA_STREAM_END || produced != size) {
    out->Reset();
    return EFI_VOLUME_CORRUPTED;
  }
  return EFI_SUCCESS;
}

bool FfsSearch::Keep(net::OwnedBytes&& decoded, std::span<const uint8_t>* kept) {
  if (decoded_count_ == kMaxDecodedBuffers || decoded.size() > kMaxDecodedBytes - decoded_bytes_)
    return false;
  decoded_bytes_ += decoded.size();
  decoded_[decoded_count_] = static_cast<net::OwnedBytes&&>(decoded);
  *kept = decoded_[decoded_count_++].span();
  return true;
}

efi::Status FfsSearch::FindFile(std::span<const uint8_t> image, const efi::Guid& file, FfsFile* out) {
  return FindFileAt(image, file, out, 0);
}

efi::Status FfsSearch::FindFileAt(std::span<const uint8_t> image, const efi::Guid& wanted, FfsFile* out,
                                  int depth) {
  if (depth > kMaxFfsNesting) return EFI_NOT_FOUND;
  efi::Status result = EFI_NOT_FOUND;
  while (!image.empty()) {
    // Volumes start on 4 KB steps from the start of the buffer or the end of the previous volume.
    platform::ByteReader probe(image);
    size_t at = 0;
    while (at < image.size() && probe.PeekAt<uint32_t>(at + kVolumeSignatureOffset) != kVolumeSignature)
      at += kVolumeProbeStep;
    if (at >= image.size()) return result;
    image = image.subspan(at);
    platform::ByteReader volume(image);
    uint64_t length = volume.PeekAt<uint64_t>(kVolumeLengthOffset);
    uint16_t header_length = volume.PeekAt<uint16_t>(kVolumeHeaderLengthOffset);
    if (length > image.size() || length < kVolumeMinimumHeader || header_length < kVolumeMinimumHeader ||
        header_length > length) {
      Log("FV: volume of %llu bytes does not fit\n", (unsigned long long)length);
      return result;
    }
    std::span<const uint8_t> bytes = image.first(size_t(length));
    volume = platform::ByteReader(bytes);
    // The first file follows the header, or the extended header when there is one.
    size_t offset = header_length;
    uint16_t ext_offset = volume.PeekAt<uint16_t>(kVolumeExtHeaderOffsetOffset);
    if (ext_offset) {
      uint32_t ext_size = volume.PeekAt<uint32_t>(ext_offset + kExtHeaderSizeOffset);
      if (!volume.Fits(ext_offset, ext_size)) return result;
      offset = ext_offset + ext_size;
    }
    offset = AlignUp(offset, kFileAlignment);
    while (volume.Fits(offset, kFileHeaderBytes) &&
           volume.PeekAt<uint8_t>(offset + kFileStateOffset) != kErasedState) {
      bool large = volume.PeekAt<uint8_t>(offset + kFileAttributesOffset) & kLargeFileAttribute;
      size_t header = large ? kLargeFileHeaderBytes : kFileHeaderBytes;
      uint64_t size = large ? volume.PeekAt<uint32_t>(offset + kFileExtendedSizeOffset)
                            : Size24(volume, offset + kFileSizeOffset);
      if (size < header || !volume.Fits(offset, size)) break;
      FfsFile f{bytes.subspan(offset, size_t(size)), header,
                volume.PeekAt<uint8_t>(offset + kFileTypeOffset)};
      efi::Guid name = volume.PeekAt<efi::Guid>(offset);
      if (name == wanted) {
        *out = f;
        return EFI_SUCCESS;
      }
      if (f.type == efi::file_type::kFirmwareVolumeImage) {
        FfsSection inner;
        efi::Status status = FindInSections(f.bytes.subspan(header), kSectionsMinimumRest,
                                            kVolumeImageSectionType, &inner, depth + 1);
        if (!efi::IsError(status)) status = FindFileAt(inner.data(), wanted, out, depth + 1);
        if (!efi::IsError(status)) return EFI_SUCCESS;
        result = status;
      }
      offset = AlignUp(offset + size_t(size), kFileAlignment);
    }
    image = image.subspan(size_t(length));
  }
  return result;
}

efi::Status FfsSearch::FindSection(std::span<const uint8_t> image, const efi::Guid* file, uint8_t type,
                                   FfsSection* out) {
  if (!file) return FindInSections(image, kSectionsMinimumRest, type, out, 0);
  FfsFile f;
  EFI_TRY(FindFile(image, *file, &f));
  if (f.type == efi::file_type::kRaw || f.type == kPadFileType) return EFI_NOT_FOUND;
  return FindInSections(f.bytes.subspan(f.header_size), kFileMinimumRest, type, out, 0);
}

efi::Status FfsSearch::FindInSections(std::span<const uint8_t> sections, size_t minimum_rest, uint8_t type,
                                      FfsSection* out, int depth) {
  if (depth > kMaxFfsNesting) return EFI_NOT_FOUND;
  size_t at = 0;
  while (sections.size() - at >= minimum_rest) {
    platform::ByteReader r(sections);
    if (r.PeekAt<uint32_t>(at) == kErasedWord && r.Fits(at, 4)) return EFI_NOT_FOUND;
    FfsSection s;
    if (!ReadSection(sections.subspan(at), &s)) return EFI_NOT_FOUND;
    uint8_t section_type = s.bytes[3];
    if (section_type == type) {
      *out = s;
      return EFI_SUCCESS;
    }
    if (section_type == efi::section_type::kGuidDefined && s.data().size() >= kGuidBytes) {
      efi::Guid definition = platform::ByteReader(s.data()).PeekAt<efi::Guid>(0);
      net::OwnedBytes extracted;
      uint32_t authentication = 0;
      efi::Status status = services_.ExtractGuided(definition, s.bytes, &extracted, &authentication);
      if (!efi::IsError(status) && (authentication & kAuthenticationTestFailed)) {
        Log("FV: GUID-defined section failed its check\n");
        status = EFI_SECURITY_VIOLATION;
      }
      std::span<const uint8_t> kept;
      if (!efi::IsError(status)) {
        if (!Keep(static_cast<net::OwnedBytes&&>(extracted), &kept)) return EFI_OUT_OF_RESOURCES;
        // An extracted section is final: what it does not hold is not found.
        return FindInSections(kept, kSectionsMinimumRest, type, out, depth + 1);
      }
    } else if (section_type == efi::section_type::kCompression) {
      if (!efi::IsError(ExtractCompressed(s, type, out, depth + 1))) return EFI_SUCCESS;
    }
    at = AlignUp(at + s.bytes.size(), kSectionAlignment);
    if (at > sections.size()) return EFI_NOT_FOUND;
  }
  return EFI_NOT_FOUND;
}

efi::Status FfsSearch::ExtractCompressed(const FfsSection& s, uint8_t type, FfsSection* out, int depth) {
  if (!services_.HasDecompress()) return EFI_NOT_FOUND;
  std::span<const uint8_t> data = s.data();
  if (data.size() < kCompressionDataOffset) return EFI_NOT_FOUND;
  uint8_t compression = data[kCompressionTypeOffset];
  data = data.subspan(kCompressionDataOffset);
  if (compression == kNotCompressed) return FindInSections(data, kSectionsMinimumRest, type, out, depth);
  net::OwnedBytes decoded;
  if (compression == kStandardCompression) {
    EFI_TRY(services_.Decompress(data, &decoded));
    if (decoded.size() > kMaxDecodedBytes - decoded_bytes_) return EFI_BAD_BUFFER_SIZE;
  } else {
    EFI_TRY(DecodeLzma(data, kMaxDecodedBytes - decoded_bytes_, &decoded));
  }
  std::span<const uint8_t> kept;
  if (!Keep(static_cast<net::OwnedBytes&&>(decoded), &kept)) return EFI_OUT_OF_RESOURCES;
  return FindInSections(kept, kSectionsMinimumRest, type, out, depth);
}

}  // namespace update
