// An open readable thing behind a kit file: a file on a volume, a byte range of a disk or bytes held in
// memory. A read that would pass the end reads nothing; others report the bytes really read.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/uefi/block_io.h"
#include "platform/uefi/file.h"

namespace gui {

class CFileSource {
 public:
  virtual ~CFileSource() = default;
  uint64_t size() const { return size_; }
  uint64_t position() const { return position_; }
  // Reads up to `out.size()` bytes at the position; returns how many came and moves past them. A read of
  // more than the source still holds reads nothing.
  virtual size_t Read(std::span<uint8_t> out) = 0;
  // Moves to an absolute position; false (and no move) beyond the end.
  virtual bool Seek(uint64_t position);

 protected:
  uint64_t size_ = 0, position_ = 0;
};

// Bytes in memory: a file carried in the program (borrowed) or one read from a firmware volume (owned).
class CMemorySource : public CFileSource {
 public:
  explicit CMemorySource(std::span<const uint8_t> borrowed);
  explicit CMemorySource(std::vector<uint8_t> owned);
  size_t Read(std::span<uint8_t> out) override;

 private:
  std::vector<uint8_t> owned_;
  std::span<const uint8_t> bytes_;
};

// A file opened on a Simple File System volume; closed with the source.
class CVolumeFileSource : public CFileSource {
 public:
  // Null when the file does not open or its size cannot be learnt.
  static std::unique_ptr<CVolumeFileSource> Open(efi::SimpleFileSystem* volume, const char16_t* path);
  ~CVolumeFileSource() override;
  size_t Read(std::span<uint8_t> out) override;
  bool Seek(uint64_t position) override;

 private:
  explicit CVolumeFileSource(efi::FileProtocol* file) : file_(file) {}
  efi::FileProtocol* file_;
};

// A byte range of a block device, read through its Disk I/O.
class CDiskSource : public CFileSource {
 public:
  CDiskSource(efi::DiskIo* disk, uint32_t media_id, uint64_t start, uint64_t size)
      : disk_(disk), media_id_(media_id), start_(start) {
    size_ = size;
  }
  size_t Read(std::span<uint8_t> out) override;

 private:
  efi::DiskIo* disk_;
  uint32_t media_id_;
  uint64_t start_;
};

}  // namespace gui
