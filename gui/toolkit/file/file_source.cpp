#include "gui/toolkit/file/file_source.h"

#include <cstring>

namespace gui {

namespace {
constexpr size_t kFileInfoRoom = 1024;  // a file's information record with a long name
}

bool CFileSource::Seek(uint64_t position) {
  if (position > size_) return false;
  position_ = position;
  return true;
}

CMemorySource::CMemorySource(std::span<const uint8_t> borrowed) : bytes_(borrowed) { size_ = bytes_.size(); }

CMemorySource::CMemorySource(std::vector<uint8_t> owned) : owned_(std::move(owned)), bytes_(owned_) {
  size_ = bytes_.size();
}

// A read that would pass the end reads nothing.
size_t CMemorySource::Read(std::span<uint8_t> out) {
  if (out.size() > size_ - position_) return 0;
  size_t n = out.size();
  if (n) std::memcpy(out.data(), bytes_.data() + position_, n);
  position_ += n;
  return n;
}

std::unique_ptr<CVolumeFileSource> CVolumeFileSource::Open(efi::SimpleFileSystem* volume,
                                                           const char16_t* path) {
  efi::FileProtocol* root = nullptr;
  if (!volume || efi::IsError(volume->OpenVolume(volume, &root)) || !root) return nullptr;
  efi::FileProtocol* file = nullptr;
  efi::Status status = root->Open(root, &file, path, efi::file_mode::kRead, 0);
  efi::Ignore(root->Close(root));
  if (efi::IsError(status) || !file) return nullptr;
  std::unique_ptr<CVolumeFileSource> source(new CVolumeFileSource(file));
  // The information record is read into our own buffer and its size taken field by field.
  alignas(8) uint8_t info[kFileInfoRoom];
  uint64_t info_size = sizeof(info);
  if (efi::IsError(file->GetInfo(file, &efi::kFileInfoGuid, &info_size, info)) ||
      info_size < sizeof(uint64_t) * 2)
    return nullptr;
  uint64_t file_size;
  std::memcpy(&file_size, info + offsetof(efi::FileInfo, file_size), sizeof(file_size));
  source->size_ = file_size;
  return source;
}

CVolumeFileSource::~CVolumeFileSource() { efi::Ignore(file_->Close(file_)); }

// A read that would pass the end reads nothing; a driver may still give fewer bytes than asked.
size_t CVolumeFileSource::Read(std::span<uint8_t> out) {
  uint64_t want = out.size();
  if (want == 0 || want > size_ - position_) return 0;
  uint64_t got = want;
  if (efi::IsError(file_->Read(file_, &got, out.data()))) return 0;
  // A driver that claims more than it was asked for is held to what was asked.
  got = std::min(got, want);
  position_ += got;
  return size_t(got);
}

bool CVolumeFileSource::Seek(uint64_t position) {
  if (position > size_ || efi::IsError(file_->SetPosition(file_, position))) return false;
  position_ = position;
  return true;
}

// A read that would pass the end of the range reads nothing.
size_t CDiskSource::Read(std::span<uint8_t> out) {
  uint64_t want = out.size();
  if (want == 0 || want > size_ - position_ ||
      efi::IsError(disk_->ReadDisk(disk_, media_id_, start_ + position_, want, out.data())))
    return 0;
  position_ += want;
  return size_t(want);
}

}  // namespace gui
