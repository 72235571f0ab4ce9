// The pictures of a setup session: those of the board's image package that the program carries itself (its
// own artwork, compiled in), and the rest from the source given (the board's modules), when there is one.
#pragma once
#include "gui/toolkit/image/image_cache.h"

namespace frontend {

class CProgramPictures : public gui::IImageSource {
 public:
  explicit CProgramPictures(gui::IImageSource* board = nullptr) : board_(board) {}
  std::vector<uint8_t> ReadFile(std::string_view name) override;
  std::vector<uint8_t> ReadVolumeFile(const efi::Guid& file) override;
  std::vector<uint8_t> ReadResource(const efi::Guid& package, uint16_t id) override;

 private:
  gui::IImageSource* board_;
};

}  // namespace frontend
