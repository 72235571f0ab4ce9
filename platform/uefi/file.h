// EFI_SIMPLE_FILE_SYSTEM_PROTOCOL and EFI_FILE_PROTOCOL.
#pragma once
#include "platform/uefi/system_table.h"

namespace efi {

namespace file_mode {
inline constexpr uint64_t kRead = 0x1, kWrite = 0x2, kCreate = 0x8000000000000000ull;
}
namespace file_attribute {
inline constexpr uint64_t kReadOnly = 0x01, kHidden = 0x02, kSystem = 0x04, kDirectory = 0x10,
                          kArchive = 0x20;
}

struct FileInfo {
  uint64_t size, file_size, physical_size;
  Time create_time, last_access_time, modification_time;
  uint64_t attribute;
  Char16 file_name[1];
};
static_assert(offsetof(FileInfo, file_name) == 80);

struct FileSystemInfo {
  uint64_t size;
  bool read_only;
  uint64_t volume_size, free_space;
  uint32_t block_size;
  Char16 volume_label[1];
};

struct FileProtocol {
  uint64_t revision;
  Function<Status(FileProtocol*, FileProtocol** opened, const Char16* name, uint64_t mode,
                  uint64_t attributes)>
      Open;
  Function<Status(FileProtocol*)> Close;
  Function<Status(FileProtocol*)> Delete;
  Function<Status(FileProtocol*, uint64_t* size, void* buffer)> Read;
  Function<Status(FileProtocol*, uint64_t* size, const void* buffer)> Write;
  Function<Status(FileProtocol*, uint64_t* position)> GetPosition;
  Function<Status(FileProtocol*, uint64_t position)> SetPosition;
  Function<Status(FileProtocol*, const Guid* type, uint64_t* size, void* buffer)> GetInfo;
  Function<Status(FileProtocol*, const Guid* type, uint64_t size, const void* buffer)> SetInfo;
  Function<Status(FileProtocol*)> Flush;
};

struct SimpleFileSystem {
  uint64_t revision;
  Function<Status(SimpleFileSystem*, FileProtocol** root)> OpenVolume;
};

inline constexpr Guid kSimpleFileSystemProtocolGuid = MakeGuid("964E5B22-6459-11D2-8E39-00A0C969723B");
inline constexpr Guid kFileInfoGuid = MakeGuid("09576E92-6D3F-11D2-8E39-00A0C969723B");
inline constexpr Guid kFileSystemInfoGuid = MakeGuid("09576E93-6D3F-11D2-8E39-00A0C969723B");

}  // namespace efi
