// The stream a picture is decoded from: a kit file, opened by name through the file layer or over bytes in
// memory. The decoder is chosen by probing the first bytes, and the stream is rewound after every probe.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "gui/toolkit/file/file_access.h"

namespace gui {

class CImageStream {
 public:
  // Opens the file by name; a file that does not open leaves the stream empty.
  CImageStream(CFileAccess& files, std::string_view name) : file_(files.Open(name)) {}
  // Over bytes the caller keeps while the stream lives.
  explicit CImageStream(std::span<const uint8_t> bytes)
      : file_(std::make_unique<CKitFile>(std::make_unique<CMemorySource>(bytes))) {}

  bool is_open() const { return file_ != nullptr; }
  uint64_t size() const { return file_ ? file_->size() : 0; }
  // Fills `out` whole and returns its size; a read of more than the file still holds reads nothing.
  size_t Read(std::span<uint8_t> out) { return file_ ? file_->Read(out) : 0; }
  // Back to the first byte. When the file cannot go back the stream lets it go and holds no file any more.
  bool Rewind();
  // The rest of the file from the position, or nothing when it reads short or is too large to hold whole.
  std::vector<uint8_t> ReadRest();

 private:
  std::unique_ptr<CKitFile> file_;
};

}  // namespace gui
