// EFI_BLOCK_IO_PROTOCOL and EFI_DISK_IO_PROTOCOL.
#pragma once
#include "platform/uefi/system_table.h"

namespace efi {

struct BlockIoMedia {
  uint32_t media_id;
  bool removable_media, media_present, logical_partition, read_only, write_caching;
  uint32_t block_size, io_align;
  uint64_t last_block;
};

struct BlockIo {
  uint64_t revision;
  BlockIoMedia* media;
  Function<Status(BlockIo*, bool extended_verification)> Reset;
  Function<Status(BlockIo*, uint32_t media_id, uint64_t lba, uint64_t size, void* buffer)> ReadBlocks;
  Function<Status(BlockIo*, uint32_t media_id, uint64_t lba, uint64_t size, const void* buffer)> WriteBlocks;
  Function<Status(BlockIo*)> FlushBlocks;
};

struct DiskIo {
  uint64_t revision;
  Function<Status(DiskIo*, uint32_t media_id, uint64_t offset, uint64_t size, void* buffer)> ReadDisk;
  Function<Status(DiskIo*, uint32_t media_id, uint64_t offset, uint64_t size, const void* buffer)> WriteDisk;
};

inline constexpr Guid kBlockIoProtocolGuid = MakeGuid("964E5B21-6459-11D2-8E39-00A0C969723B");
inline constexpr Guid kDiskIoProtocolGuid = MakeGuid("CE345171-BA0B-11D2-8E4F-00A0C969723B");

}  // namespace efi
