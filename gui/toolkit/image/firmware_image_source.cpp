#include "gui/toolkit/image/firmware_image_source.h"

#include "platform/uefi/firmware_volume.h"

namespace gui {

std::vector<uint8_t> CFirmwareImageSource::ReadVolumeFile(const efi::Guid& file) {
  uint64_t count = 0;
  efi::Handle* handles = nullptr;
  if (!boot_ ||
      efi::IsError(boot_->LocateHandleBuffer(efi::LocateSearch::ByProtocol,
                                             &efi::kFirmwareVolume2ProtocolGuid, nullptr, &count, &handles)))
    return {};
  std::vector<uint8_t> bytes;
  for (uint64_t i = 0; i < count && bytes.empty(); i++) {
    void* interface = nullptr;
    if (efi::IsError(boot_->HandleProtocol(handles[i], &efi::kFirmwareVolume2ProtocolGuid, &interface)))
      continue;
    auto* volume = static_cast<efi::FirmwareVolume2*>(interface);
    void* data = nullptr;
    uint64_t size = 0;
    uint32_t authentication = 0;
    if (efi::IsError(
            volume->ReadSection(volume, &file, efi::section_type::kRaw, 0, &data, &size, &authentication)) ||
        !data)
      continue;
    if (size <= CFileAccess::kLargestWholeFile)
      bytes.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    efi::Ignore(boot_->FreePool(data));
  }
  efi::Ignore(boot_->FreePool(handles));
  return bytes;
}

}  // namespace gui
