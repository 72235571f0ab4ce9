// The board's modules as functions: each firmware image's entry calls its module's, and a host test can start
// a module the same way over the UEFI stand-in. Each returns what the image entry returns.
#pragma once
#include "platform/system.h"

namespace board {

efi::Status StartDebugLog(efi::Handle image, efi::SystemTable* table);
efi::Status StartConsoleControl(efi::Handle image, efi::SystemTable* table);
efi::Status StartKeyCode(efi::Handle image, efi::SystemTable* table);
efi::Status StartDisplay(efi::Handle image, efi::SystemTable* table);
efi::Status StartPointer(efi::Handle image, efi::SystemTable* table);
efi::Status StartSoftKeyboard(efi::Handle image, efi::SystemTable* table);
efi::Status StartImageResource(efi::Handle image, efi::SystemTable* table);
// The hardware monitor, sensors, processor, DIMM and overclocking-register interfaces.
efi::Status StartHwMonitor(efi::Handle image, efi::SystemTable* table);
// Carries IP over the update utility's PPPoE session, once the session's link record appears.
efi::Status StartPppoeIp(efi::Handle image, efi::SystemTable* table);
efi::Status StartDrawCheck(efi::Handle image, efi::SystemTable* table);
// The drawing check as a boot application without the board: draws at once, then shuts down.
efi::Status RunDrawCheck(efi::Handle image, efi::SystemTable* table);
// The small boot application that the loader lists in front of BootOrder: logs what it was started as.
efi::Status RunBootApp(efi::Handle image, efi::SystemTable* table);
// The boot application: never returns on firmware (it ends with a shutdown).
efi::Status RunLoader(efi::Handle image, efi::SystemTable* table);

}  // namespace board
