// Pictures on firmware: files through the file layer and RAW sections of firmware files by GUID. The board's
// image resource protocol is not reached yet, so picture ids give no picture.
#pragma once
#include "gui/toolkit/file/file_access.h"
#include "gui/toolkit/image/image_cache.h"

namespace gui {

class CFirmwareImageSource : public IImageSource {
 public:
  CFirmwareImageSource(efi::BootServices* boot, CFileAccess& files) : boot_(boot), files_(files) {}
  std::vector<uint8_t> ReadFile(std::string_view name) override { return files_.ReadAll(name); }
  std::vector<uint8_t> ReadVolumeFile(const efi::Guid& file) override;
  std::vector<uint8_t> ReadResource(const efi::Guid& package, uint16_t id) override { return {}; }

 private:
  efi::BootServices* boot_;
  CFileAccess& files_;
};

}  // namespace gui
