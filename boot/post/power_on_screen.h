// The start of the power-on screen: the console notifications record which consoles have arrived, and once
// the graphics output, console control, text input and text output are there the screen starts once (the
// POST password, the logo or the text POST screen, and the timer that polls the hot keys).
#pragma once
#include "platform/uefi/console_control.h"

namespace boot {

// Console bits of the watches.
namespace console_bit {
inline constexpr uint32_t kGraphicsOutput = 0x01, kConsoleControl = 0x02, kTextInput = 0x04,
                          kTextOutput = 0x08, kPointer = 0x10;
inline constexpr uint32_t kScreenConsoles = kGraphicsOutput | kConsoleControl | kTextInput | kTextOutput;
}  // namespace console_bit

// Registers the five watches and looks once at what is installed already.
efi::Status RegisterConsoleNotifies();
void CancelConsoleNotifies();

void StartPostScreen();
bool PostScreenStartedOnce();  // StartPostScreen has run (from a notification or the flow)
void DrawTextPostScreen();

void StartPostKeyTimer();
void StopPostKeyTimer();

uint32_t ConsoleBits();
// The saved console control, or null (the board may not have one).
efi::ConsoleControl* SavedConsoleControl();
void SetScreenMode(efi::ScreenMode mode);

}  // namespace boot
