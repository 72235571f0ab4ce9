// Pictures on firmware: files through the file layer, RAW sections of firmware files by GUID, and pictures by
// id from the board's image resource protocol (no protocol, no picture).
#pragma once
#include "gui/toolkit/file/file_access.h"
#include "gui/toolkit/image/image_cache.h"

namespace gui {

class CFirmwareImageSource : public IImageSource {
 public:
  CFirmwareImageSource(efi::BootServices* boot, CFileAccess& files) : boot_(boot), files_(files) {}
  std::vector<uint8_t> ReadFile(std::string_view name) override { return files_.ReadAll(name); }
  // Decoded as it is read from the file, through a stream on the file layer.
  CRefPtr<CImage> LoadFile(std::string_view name) override {
    CImageStream stream(files_, name);
    return DecodeImage(stream);
  }
  std::vector<uint8_t> ReadVolumeFile(const efi::Guid& file) override;
  std::vector<uint8_t> ReadResource(const efi::Guid& package, uint16_t id) override;
  // Around a setup session the launch opens and closes the board's picture package (before the session's
  // sources exist and after they are gone); without the protocol, nothing.
  static efi::Status OpenPackage(efi::BootServices* boot, const efi::Guid& package);
  static efi::Status ClosePackage(efi::BootServices* boot, const efi::Guid& package);

 private:
  static void* Locate(efi::BootServices* boot);
  efi::BootServices* boot_;
  CFileAccess& files_;
};

}  // namespace gui
