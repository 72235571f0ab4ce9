// The whole screen kept in a buffer while a boot attempt or the shell draws on it, and put back afterwards
// in the mode closest to the one it was taken in.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/uefi/graphics_output.h"

namespace frontend {

class CSavedScreen {
 public:
  CSavedScreen();
  ~CSavedScreen();
  CSavedScreen(const CSavedScreen&) = delete;
  CSavedScreen& operator=(const CSavedScreen&) = delete;

 private:
  efi::GraphicsOutput* gop_ = nullptr;
  uint32_t width_ = 0, height_ = 0;
  std::vector<efi::BltPixel> pixels_;
};

}  // namespace frontend
