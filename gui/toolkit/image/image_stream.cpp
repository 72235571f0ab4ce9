#include "gui/toolkit/image/image_stream.h"

namespace gui {

bool CImageStream::Rewind() {
  if (!file_) return false;
  if (efi::IsError(file_->Seek(0, Whence::Start))) file_.reset();
  return file_ != nullptr;
}

std::vector<uint8_t> CImageStream::ReadRest() {
  if (!file_ || file_->position() >= file_->size()) return {};
  uint64_t left = file_->size() - file_->position();
  if (left > CFileAccess::kLargestWholeFile) return {};
  std::vector<uint8_t> bytes(static_cast<size_t>(left));
  if (file_->Read(bytes) != bytes.size()) return {};
  return bytes;
}

}  // namespace gui
