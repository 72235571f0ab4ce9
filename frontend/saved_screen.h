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

// The booted program owns the pointer while it runs; the session takes it back afterwards. The pointer is
// hidden, then either released (its session state forgotten) or stopped; it is switched on again with its
// input mask and a start.
enum class PointerOff { Release, Stop };
// Whether the pause switches the pointer off when it begins, or only at its first SwitchOff.
enum class PauseStart { Now, AtFirstSwitch };
class CPointerPause {
 public:
  explicit CPointerPause(PointerOff off = PointerOff::Release, PauseStart start = PauseStart::Now);
  ~CPointerPause();
  CPointerPause(const CPointerPause&) = delete;
  CPointerPause& operator=(const CPointerPause&) = delete;

  // Switches it off once more (before each further program that is tried).
  void SwitchOff();

 private:
  efi::PointerProtocol* pointer_;
  PointerOff off_;
};

}  // namespace frontend
