/*
 * Finds the disk behind a device path and turns its capacity into a short text for a device name.
 * FindDiskSizeText checks that the path has a node of a fitting kind and leaves the measuring to
 * GetDiskSizeText; AppendSizeText joins a name and such a text.
 */
#include "boot/options/disk_size.h"

#include <cstring>

#include "boot/options/device_names.h"
#include "engine/core/format.h"
#include "engine/core/pool.h"
#include "engine/core/text.h"
#include "platform/byte_reader.h"
#include "platform/system.h"
#include "platform/uefi/block_io.h"

namespace boot {
namespace {

constexpr uint8_t kAtapiSubtype = 1, kUsbSubtype = 5, kSataSubtype = 18, kNvmeSubtype = 23;
constexpr uint8_t kLegacyDriveSubtype = 9;  // a BBS-type node of the platform's legacy drivers
constexpr uint32_t kUnknownBlockSize = 0xFFFF;
constexpr size_t kSizeTextChars = 20;  // 40 bytes
constexpr unsigned kMegabyteShift = 20;

bool GivesSize(uint8_t type, uint8_t subtype) {
  if (type == efi::device_path::kMessaging)
    return subtype == kAtapiSubtype || subtype == kUsbSubtype || subtype == kSataSubtype ||
           subtype == kNvmeSubtype;
  return type == efi::device_path::kBbs && subtype == kLegacyDriveSubtype;
}

}  // namespace

// The handle found may be a partition, so it is exchanged for the whole disk before the media is
// read. Blocks of 512 bytes with a last block of 976773167 give 976773168 * 512 >> 20 = 476940
// megabytes.
efi::Char16* GetDiskSizeText(const efi::DevicePath* path) {
  efi::DevicePath* remaining = const_cast<efi::DevicePath*>(path);
  efi::Handle handle = nullptr;
  if (efi::IsError(platform::Boot().LocateDevicePath(&efi::kBlockIoProtocolGuid, &remaining, &handle)))
    return nullptr;
  handle = GetWholeDiskHandle(handle);
  efi::BlockIo* block_io = nullptr;
  if (efi::IsError(platform::Boot().HandleProtocol(handle, &efi::kBlockIoProtocolGuid,
                                                   reinterpret_cast<void**>(&block_io))) ||
      !block_io || !block_io->media || !block_io->media->media_present ||
      block_io->media->block_size == kUnknownBlockSize)
    return nullptr;
  // 64 bits: a large disk's byte count does not fit 32.
  uint64_t megabytes =
      (uint64_t(block_io->media->block_size) * (block_io->media->last_block + 1)) >> kMegabyteShift;
  auto* text = static_cast<efi::Char16*>(engine::PoolAllocZero(kSizeTextChars * sizeof(efi::Char16)));
  if (text) engine::FormatWideSized(text, kSizeTextChars, u" (%ldMB) ", megabytes);
  return text;
}

efi::Char16* FindDiskSizeText(const efi::DevicePath* path, size_t path_size) {
  platform::ByteReader nodes(path, path_size);
  for (size_t at = 0; nodes.Fits(at, sizeof(efi::DevicePath));) {
    uint8_t type = nodes.PeekAt<uint8_t>(at) & 0x7F;
    uint16_t length = nodes.PeekAt<uint16_t>(at + 2);
    if (type == efi::device_path::kEnd || length < sizeof(efi::DevicePath)) return nullptr;
    // The whole path is measured, not the part up to this node. When that gives no text, the walk
    // goes on to the next fitting node.
    if (GivesSize(type, nodes.PeekAt<uint8_t>(at + 1)))
      if (efi::Char16* text = GetDiskSizeText(path)) return text;
    at += length;
  }
  return nullptr;
}

efi::Char16* AppendSizeText(const efi::Char16* name, const efi::Char16* text) {
  size_t name_chars = engine::StrLen(name), text_chars = engine::StrLen(text);
  while (name_chars && name[name_chars - 1] == u' ') name_chars--;
  // The one extra character stays zero and ends the string, as neither copy below brings a
  // terminator.
  auto* joined =
      static_cast<efi::Char16*>(engine::PoolAllocZero((name_chars + text_chars + 1) * sizeof(efi::Char16)));
  if (!joined) return nullptr;
  std::memcpy(joined, name, name_chars * sizeof(efi::Char16));
  std::memcpy(joined + name_chars, text, text_chars * sizeof(efi::Char16));
  return joined;
}

}  // namespace boot
