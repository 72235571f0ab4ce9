#include "gui/toolkit/image/firmware_image_source.h"

#include "engine/core/firmware.h"
#include "platform/uefi/firmware_volume.h"
#include "platform/uefi/image_resource.h"

namespace gui {

std::vector<uint8_t> CFirmwareImageSource::ReadVolumeFile(const efi::Guid& file) {
  void* data = nullptr;
  size_t size = 0;
  if (!boot_ || efi::IsError(engine::ReadFirmwareFileRawSection(file, &data, &size)) || !data) return {};
  std::vector<uint8_t> bytes;
  if (size <= CFileAccess::kLargestWholeFile)
    bytes.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  efi::Ignore(boot_->FreePool(data));
  return bytes;
}

void* CFirmwareImageSource::Locate(efi::BootServices* boot) {
  // Looked up at each use: the board's driver may come and go between sessions.
  void* interface = nullptr;
  if (!boot || efi::IsError(boot->LocateProtocol(&efi::kImageResourceProtocolGuid, nullptr, &interface)))
    return nullptr;
  return interface;
}

efi::Status CFirmwareImageSource::OpenPackage(efi::BootServices* boot, const efi::Guid& package) {
  auto* resources = static_cast<efi::ImageResourceProtocol*>(Locate(boot));
  return resources ? resources->Open(&package) : EFI_NOT_FOUND;
}

efi::Status CFirmwareImageSource::ClosePackage(efi::BootServices* boot, const efi::Guid& package) {
  auto* resources = static_cast<efi::ImageResourceProtocol*>(Locate(boot));
  return resources ? resources->Close(&package) : EFI_NOT_FOUND;
}

std::vector<uint8_t> CFirmwareImageSource::ReadResource(const efi::Guid& package, uint16_t id) {
  auto* resources = static_cast<efi::ImageResourceProtocol*>(Locate(boot_));
  if (!resources) return {};
  const void* data = nullptr;
  uint64_t size = 0;
  efi::Status status;
  // The two series of pictures are asked for by their index within the series.
  if (id >= efi::kFirstSeriesImage && id <= efi::kLastSeriesImage) {
    uint16_t first = id >= efi::kSecondSeriesImage ? efi::kSecondSeriesImage : efi::kFirstSeriesImage;
    status = resources->GetSeriesImage(&package, id, efi::kImageSeries, uint64_t(id - first), &data, &size);
  } else {
    status = resources->GetImage(&package, id, &data, &size);
  }
  if (efi::IsError(status) || !data || size == 0 || size > CFileAccess::kLargestWholeFile) return {};
  // The bytes stay the protocol's: a copy is decoded.
  const auto* bytes = static_cast<const uint8_t*>(data);
  return std::vector<uint8_t>(bytes, bytes + size);
}

}  // namespace gui
