#include "update/net/unzip.h"

#include <zlib.h>

#include "platform/byte_reader.h"
#include "update/net/net_log.h"

namespace update::net {
namespace {

// ZIP local file header offsets.
constexpr size_t kCrcOffset = 14;
constexpr size_t kLocalHeaderBytes = 30;
// Raw deflate: a negative window size tells zlib there is no zlib header.
constexpr int kRawDeflateWindowBits = -15;
constexpr char kImageSuffix[] = ".cap";
constexpr size_t kImageSuffixChars = sizeof kImageSuffix - 1;

// The entry name is used as a file name on the USB drives: only its last path component, and only when it
// names a capsule file, so that an archive cannot write a boot loader or a shell there.
bool TakeImageFileName(std::span<const uint8_t> name, char16_t (&out)[kZipEntryNameChars + 1]) {
  size_t start = 0;
  for (size_t i = 0; i < name.size(); i++)
    if (name[i] == '/' || name[i] == '\\') start = i + 1;
  std::span<const uint8_t> last = name.subspan(start);
  if (last.size() <= kImageSuffixChars || last.size() > kZipEntryNameChars) return false;
  for (uint8_t c : last)
    if (c < 0x20 || c == 0x7F) return false;
  for (size_t i = 0; i < kImageSuffixChars; i++)
    if ((last[last.size() - kImageSuffixChars + i] | 0x20) != kImageSuffix[i]) return false;
  size_t i = 0;
  for (uint8_t c : last) out[i++] = char16_t(c);
  out[i] = 0;
  return true;
}

efi::Status Inflate(std::span<const uint8_t> compressed, OwnedBytes& output) {
  z_stream stream{};
  if (inflateInit2(&stream, kRawDeflateWindowBits) != Z_OK) return EFI_OUT_OF_RESOURCES;
  Log("puff \n");
  // zlib counts in 32 bits; the size cap keeps both buffers below that.
  stream.next_in = const_cast<Bytef*>(compressed.data());
  stream.avail_in = uInt(compressed.size());
  stream.next_out = output.data();
  stream.avail_out = uInt(output.size());
  int result = inflate(&stream, Z_FINISH);
  size_t produced = stream.total_out;
  inflateEnd(&stream);
  Log("puff2 \n");
  if (result != Z_STREAM_END) {
    Log("Inflate fail: %d\n", result);
    return EFI_VOLUME_CORRUPTED;
  }
  output.Shrink(produced);
  return EFI_SUCCESS;
}

}  // namespace

efi::Status UnzipFirstEntry(std::span<const uint8_t> archive, UnzippedImage* out, uint64_t max_image_bytes) {
  Log("Unzip ROM \n");
  platform::ByteReader header(archive);
  if (!header.Skip(kCrcOffset)) return EFI_VOLUME_CORRUPTED;
  uint32_t expected_crc = header.U32();
  uint32_t compressed_size = header.U32();
  uint32_t uncompressed_size = header.U32();
  uint16_t name_length = header.U16();
  uint16_t extra_length = header.U16();
  std::span<const uint8_t> name = header.Bytes(name_length);
  header.Skip(extra_length);
  std::span<const uint8_t> data = header.Bytes(compressed_size);
  if (!header.ok()) {
    Log("Unzip: archive of %zu bytes is shorter than its header\n", archive.size());
    return EFI_VOLUME_CORRUPTED;
  }
  static_assert(kLocalHeaderBytes == kCrcOffset + 16);
  Log(" read Zip File C8outFileName = %.*s\n", int(name.size()), reinterpret_cast<const char*>(name.data()));
  if (!TakeImageFileName(name, out->file_name)) {
    Log("Unzip: entry name is not a capsule file name\n");
    return EFI_UNSUPPORTED;
  }
  if (uncompressed_size > max_image_bytes || uncompressed_size == 0) {
    Log("Unzip: uncompressed size %u out of range\n", uncompressed_size);
    return EFI_BAD_BUFFER_SIZE;
  }

  OwnedBytes output;
  if (!output.Allocate(uncompressed_size)) return EFI_OUT_OF_RESOURCES;
  EFI_TRY(Inflate(data, output));

  uint32_t crc = uint32_t(crc32(0, output.data(), uInt(output.size())));
  if (crc != expected_crc) {
    Log("Check CRC32 error: %x != %x\n", expected_crc, crc);
    return EFI_CRC_ERROR;
  }
  Log("Check CRC32 ok!!\n");
  Log("Unzip ROM2 \n");
  Log("Unzip outputBufferSize = %zx\n", output.size());
  out->image = std::move(output);
  return EFI_SUCCESS;
}

}  // namespace update::net
