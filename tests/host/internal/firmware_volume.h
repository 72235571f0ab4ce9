// Firmware Volume 2 over an FFS2 image in memory.
#pragma once
#include <vector>

#include "platform/uefi/firmware_volume.h"

namespace host {

struct FvFileEntry {
  efi::Guid name;
  uint8_t type;
  uint8_t attributes;
  size_t body, size;  // offset and length of the sections in the image
};

struct FirmwareVolumeDevice {
  efi::FirmwareVolume2 protocol{};  // first: the protocol pointer identifies the device
  std::vector<uint8_t> image;
  std::vector<FvFileEntry> files;
  std::vector<uint8_t> path;
  efi::Handle handle = nullptr;

  // Reads the files of the image; false when its header is not an FFS2 volume.
  bool Parse();
  const FvFileEntry* Find(const efi::Guid& name) const;
};

}  // namespace host
