// The pictures of a setup session: files, firmware files and the board's image resource from the source
// given (the board's modules, through the file layer), and for the board's image package the program's own
// artwork (compiled in) where the board has none.
#pragma once
#include "gui/toolkit/image/image_cache.h"

namespace frontend {

class CProgramPictures : public gui::IImageSource {
 public:
  explicit CProgramPictures(gui::IImageSource* board = nullptr) : board_(board) {}
  std::vector<uint8_t> ReadFile(std::string_view name) override;
  gui::CRefPtr<gui::CImage> LoadFile(std::string_view name) override;
  std::vector<uint8_t> ReadVolumeFile(const efi::Guid& file) override;
  std::vector<uint8_t> ReadResource(const efi::Guid& package, uint16_t id) override;

 private:
  gui::IImageSource* board_;
};

}  // namespace frontend
