#include "update/bios_image.h"

#include "platform/byte_reader.h"
#include "platform/uefi/flash_protocol.h"

namespace update {

ImageLayout LayoutOfImageFile(std::span<const uint8_t> file) {
  platform::ByteReader reader(file);
  ImageLayout bare{ImageForm::Bare, file};
  if (file.size() <= capsule_header::kMinimumSize) return bare;
  if (reader.PeekAt<efi::Guid>(capsule_header::kGuid) != efi::kBiosCapsuleGuid) return bare;
  uint32_t size = reader.PeekAt<uint32_t>(capsule_header::kImageSize);
  // A truncated capsule must not go on as a bare image: the operations that see it get no length.
  if (size > file.size()) return {};
  // Bytes past the named size are not covered by the check; read as a bare image, the volume search would
  // probe them and could find a volume of someone else's, with another flash driver, appended there.
  if (size < file.size()) return {ImageForm::Overlong, {}};
  uint16_t offset = reader.PeekAt<uint16_t>(capsule_header::kImageOffset);
  if (offset >= file.size()) return {};
  return {ImageForm::Capsule, file.subspan(offset)};
}

}  // namespace update
