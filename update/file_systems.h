// The file layer of the front end's file features: every mounted file system with display names, sizes and a
// USB flag; files opened by "fsN:\path"; whole-file reads and writes; folder listings filtered by name.
#pragma once
#include <cstdint>
#include <span>

#include "platform/uefi/file.h"
#include "update/net/owned_bytes.h"

namespace update {

inline constexpr size_t kMaxVolumes = 32;
inline constexpr size_t kVolumeNameLength = 100;
inline constexpr size_t kMaxFolderEntries = 512;
inline constexpr size_t kEntryNameLength = 256;
inline constexpr uint64_t kOpenRead = efi::file_mode::kRead;
inline constexpr uint64_t kOpenCreate =
    efi::file_mode::kCreate | efi::file_mode::kRead | efi::file_mode::kWrite;

struct FileSystemList {
  size_t volume_count = 0;
  size_t usb_count = 0;
  size_t usb_index[kMaxVolumes] = {};  // USB volume i -> its volume index
  bool usb[kMaxVolumes] = {};
  efi::Handle handles[kMaxVolumes] = {};
  char16_t names[kMaxVolumes][kVolumeNameLength] = {};            // "fs%d:\"
  char16_t names_with_size[kMaxVolumes][kVolumeNameLength] = {};  // "fs%d:\ [%d MB]"
  char16_t usb_names[kMaxVolumes][kVolumeNameLength] = {};
  char16_t usb_names_with_size[kMaxVolumes][kVolumeNameLength] = {};  // "fs%d:\ [USB %d MB]", USB ordinal
};

// ScanFileSystems: rebuilds `list`; EFI_UNSUPPORTED when no volume is there. A USB volume whose root cannot
// be opened is left out of the USB names and map, so that no list shows an empty entry.
efi::Status ScanFileSystems(FileSystemList& list);

// The decimal volume index of a path's "fsN:" prefix; all ones on overflow, 0 without digits.
uint64_t ParseFsIndex(std::span<const char16_t> path);

// An open file of the volume that "fsN:\..." names, or null. The caller closes it.
efi::FileProtocol* OpenVolumeFile(const FileSystemList& list, const char16_t* path, uint64_t mode);

// The whole file from its start; false (and empty) on any failure or an empty file.
bool ReadWholeFile(efi::FileProtocol* file, net::OwnedBytes* out);

// Writes `data` from the start of the file; success only when every byte was written.
efi::Status WriteVolumeFile(efi::FileProtocol* file, std::span<const uint8_t> data);

struct FolderEntry {
  char16_t name[kEntryNameLength];
  bool directory;
  uint64_t size;
  efi::Time modified;
};
struct FolderListing {
  size_t count = 0;
  FolderEntry entries[kMaxFolderEntries];
};

// The folder's directories (without ".") and the files whose names contain either pattern; false when the
// folder cannot be opened. `out` is the caller's (it is large: allocate it).
bool ListFolderEntries(const FileSystemList& list, const char16_t* folder, const char16_t* const patterns[2],
                       FolderListing* out);

}  // namespace update
