#include "frontend/program_pictures.h"

#include "platform/uefi/image_resource.h"
#include "resources/embedded.h"

namespace frontend {

std::vector<uint8_t> CProgramPictures::ReadFile(std::string_view name) {
  return board_ ? board_->ReadFile(name) : std::vector<uint8_t>{};
}

gui::CRefPtr<gui::CImage> CProgramPictures::LoadFile(std::string_view name) {
  return board_ ? board_->LoadFile(name) : nullptr;
}

std::vector<uint8_t> CProgramPictures::ReadVolumeFile(const efi::Guid& file) {
  return board_ ? board_->ReadVolumeFile(file) : std::vector<uint8_t>{};
}

// The board's image resource first: a board may draw its own; the program's artwork for what it has not.
std::vector<uint8_t> CProgramPictures::ReadResource(const efi::Guid& package, uint16_t id) {
  std::vector<uint8_t> board = board_ ? board_->ReadResource(package, id) : std::vector<uint8_t>{};
  if (!board.empty() || package != efi::kBoardImagePackageGuid) return board;
  resources::EmbeddedBlob blob = resources::EmbeddedPicture(id);
  return std::vector<uint8_t>(blob.data, blob.data + blob.size);
}

}  // namespace frontend
