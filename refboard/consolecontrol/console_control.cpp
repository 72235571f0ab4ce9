// The board's console control protocol: the stock firmware lacks it. It records whether the screen is meant
// to show text or graphics, reports whether a graphics output exists, and keeps the console-input lock, which
// the key-code protocol honours.
#include "platform/uefi/console_control.h"
#include "platform/system.h"
#include "platform/uefi/graphics_output.h"
#include "refboard/common/board.h"
#include "refboard/common/modules.h"
#include "refboard/consolecontrol/input_lock.h"

namespace {

efi::ScreenMode screen_mode = efi::ScreenMode::kText;
board::InputLock input_lock;

efi::Status GetMode(efi::ConsoleControl*, efi::ScreenMode* mode, bool* graphics_exists, bool* input_locked) {
  if (!mode) return EFI_INVALID_PARAMETER;
  *mode = screen_mode;
  if (graphics_exists)
    *graphics_exists =
        board::LocateProtocol<efi::GraphicsOutput>(efi::kGraphicsOutputProtocolGuid) != nullptr;
  if (input_locked) *input_locked = input_lock.locked();
  return EFI_SUCCESS;
}

efi::Status SetMode(efi::ConsoleControl*, efi::ScreenMode mode) {
  if (mode != efi::ScreenMode::kText && mode != efi::ScreenMode::kGraphics) return EFI_INVALID_PARAMETER;
  if (mode == efi::ScreenMode::kGraphics &&
      !board::LocateProtocol<efi::GraphicsOutput>(efi::kGraphicsOutputProtocolGuid))
    return EFI_UNSUPPORTED;  // nothing to show graphics on
  screen_mode = mode;
  return EFI_SUCCESS;
}

efi::Status LockStdIn(efi::ConsoleControl*, const efi::Char16* password) {
  return input_lock.Toggle(password);
}

efi::ConsoleControl protocol{
    .GetMode = efi::kPublished<&GetMode>,
    .SetMode = efi::kPublished<&SetMode>,
    .LockStdIn = efi::kPublished<&LockStdIn>,
};

}  // namespace

namespace board {
efi::Status StartConsoleControl(efi::Handle image, efi::SystemTable* table) {
  efi::Handle handle = nullptr;
  efi::Status s = platform::Boot().InstallProtocolInterface(&handle, &efi::kConsoleControlProtocolGuid,
                                                            efi::InterfaceType::Native, &protocol);
  board::Log("consolecontrol: installed (status %llx)\n", (unsigned long long)s);
  return s;
}
}  // namespace board
