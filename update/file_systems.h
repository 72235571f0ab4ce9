// The file layer of the front end's file features: every mounted file system with display names, sizes and a
// USB flag; files opened by "fsN:\path"; whole-file reads and writes; folder listings filtered by name.
#pragma once
#include <cstdint>
#include <span>

#include "platform/uefi/file.h"
#include "update/growing_list.h"
#include "update/net/owned_bytes.h"

namespace update {

inline constexpr size_t kVolumeNameLength = 100;
inline constexpr size_t kEntryNameLength = 256;
inline constexpr uint64_t kOpenRead = efi::file_mode::kRead;
inline constexpr uint64_t kOpenCreate =
    efi::file_mode::kCreate | efi::file_mode::kRead | efi::file_mode::kWrite;

using VolumeName = char16_t[kVolumeNameLength];

// Every volume the machine has, however many.
struct FileSystemList {
  size_t volume_count = 0;
  size_t usb_count = 0;
  GrowingList<size_t> usb_index;  // USB volume i -> its volume index
  GrowingList<bool> usb;
  GrowingList<efi::Handle> handles;
  GrowingList<VolumeName> names;            // "fs%d:\"
  GrowingList<VolumeName> names_with_size;  // "fs%d:\ [%d MB]"
  GrowingList<VolumeName> usb_names;        // USB volume i -> its "fs%d:\"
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

struct FolderEntry {
  char16_t name[kEntryNameLength];
  bool directory;
  uint64_t size;
  efi::Time modified;
};
// Every kept entry of a folder, however many. `count` is the number of entries.
struct FolderListing {
  size_t count = 0;
  GrowingList<FolderEntry> entries;
};

// The folder's directories (without ".") and the files whose names contain either pattern; false when the
// folder cannot be opened, or when memory ran out before every entry was listed (what fitted stays listed).
bool ListFolderEntries(const FileSystemList& list, const char16_t* folder, const char16_t* const patterns[2],
                       FolderListing* out);

}  // namespace update
