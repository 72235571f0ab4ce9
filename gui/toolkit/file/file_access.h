// The file layer under fonts and pictures: "file://" paths on the program's volumes and the files the
// program carries itself; beneath them device paths: "fsN:\path" and volume labels on Simple File System
// volumes, "fvN:name[:section]" in firmware volumes ("fvN:" the whole volume), "a:start[:length]" in memory,
// "bN:start[:length]" on block devices, "lN:" from Load File providers. Every path is bounded; a read that
// would pass the end reads nothing.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gui/toolkit/file/file_source.h"
#include "platform/uefi/system_table.h"

namespace gui {

struct EmbeddedFile {
  std::string_view name;
  std::span<const uint8_t> bytes;
};

enum class Whence : uint32_t { Start = 0, Current = 1, End = 2 };

// A file as the drawing code holds it.
class CKitFile {
 public:
  explicit CKitFile(std::unique_ptr<CFileSource> source) : source_(std::move(source)) {}
  uint64_t size() const { return source_->size(); }
  uint64_t position() const { return source_->position(); }
  // Fills `out` whole and returns its size; a read of more than the file still holds reads nothing.
  size_t Read(std::span<uint8_t> out);
  // An offset that would pass either end is refused and the position stays.
  efi::Status Seek(int64_t offset, Whence whence);

 private:
  std::unique_ptr<CFileSource> source_;
};

class CFileAccess {
 public:
  // Paths longer than this are refused.
  static constexpr size_t kLongestPath = 512;
  // Files larger than this are not read whole.
  static constexpr uint64_t kLargestWholeFile = 64ull << 20;

  CFileAccess(efi::BootServices* boot, efi::Handle image, std::span<const EmbeddedFile> embedded);
  // A "file://" path or the name of a file the program carries; null for anything else.
  std::unique_ptr<CKitFile> Open(std::string_view path);
  // A device path ("fsN:\path", a volume label, "fvN:", "a:", "bN:", "lN:"); null when it does not open.
  std::unique_ptr<CFileSource> OpenPath(std::string_view path, uint8_t default_section);
  // The whole file, or nothing when it does not open, is too large or reads short.
  std::vector<uint8_t> ReadAll(std::string_view path);

 private:
  std::unique_ptr<CFileSource> OpenOnVolume(size_t index, std::string_view file);
  std::unique_ptr<CFileSource> OpenInFirmwareVolume(size_t index, std::string_view file, uint8_t section);
  std::unique_ptr<CFileSource> OpenWholeVolume(efi::Handle handle);
  std::unique_ptr<CFileSource> OpenMemory(std::string_view range);
  std::unique_ptr<CFileSource> OpenDisk(efi::Handle handle, std::string_view range);
  std::unique_ptr<CFileSource> OpenLoadFile(efi::Handle handle);
  std::vector<efi::Handle> Handles(const efi::Guid& protocol);
  std::u16string VolumeLabel(efi::Handle handle);
  ptrdiff_t ImageVolume();

  efi::BootServices* boot_;
  efi::Handle image_;
  std::span<const EmbeddedFile> embedded_;
  std::vector<efi::Handle> volumes_, firmware_volumes_;
};

}  // namespace gui
