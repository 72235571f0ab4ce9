// Around a boot attempt or the shell: the whole screen kept in a buffer and put back afterwards in the mode
// closest to the one it was taken in, and the pointer left to the program that runs.
#pragma once
#include <cstdint>
#include <optional>

#include "gui/toolkit/render/gop_display.h"
#include "gui/toolkit/render/screen.h"
#include "platform/uefi/graphics_output.h"
#include "platform/uefi/pointer_protocol.h"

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
  std::optional<gui::CGopDisplay> display_;
  std::optional<gui::CScreen> screen_;
};

// The booted program owns the pointer while it runs; the session takes it back afterwards.
class CPointerPause {
 public:
  CPointerPause();
  ~CPointerPause();
  CPointerPause(const CPointerPause&) = delete;
  CPointerPause& operator=(const CPointerPause&) = delete;

 private:
  efi::PointerProtocol* pointer_;
};

}  // namespace frontend
