#include "frontend/program_pictures.h"

#include "platform/uefi/image_resource.h"
#include "resources/embedded.h"

namespace frontend {

std::vector<uint8_t> CProgramPictures::ReadFile(std::string_view name) {
  return board_ ? board_->ReadFile(name) : std::vector<uint8_t>{};
}

std::vector<uint8_t> CProgramPictures::ReadVolumeFile(const efi::Guid& file) {
  return board_ ? board_->ReadVolumeFile(file) : std::vector<uint8_t>{};
}

std::vector<uint8_t> CProgramPictures::ReadResource(const efi::Guid& package, uint16_t id) {
  if (package == efi::kBoardImagePackageGuid) {
    resources::EmbeddedBlob blob = resources::EmbeddedPicture(id);
    if (blob.size) return std::vector<uint8_t>(blob.data, blob.data + blob.size);
  }
  return board_ ? board_->ReadResource(package, id) : std::vector<uint8_t>{};
}

}  // namespace frontend
