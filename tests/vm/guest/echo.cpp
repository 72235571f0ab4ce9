// A boot application for the harness's own tests: it reports every key the console delivers on the debug
// console and never ends, so that a test can type at it, or fault it, at a moment of its choosing.
#include <cstdio>

#include "platform/system.h"
#include "platform/uefi/simple_text.h"

namespace platform {
efi::Status ImageMain(efi::Handle image, efi::SystemTable* table) {
  efi::Ignore(Boot().SetWatchdogTimer(0, 0, 0, nullptr));
  DebugConsoleWrite("echo: ready\n");
  for (;;) {
    efi::InputKey key;
    if (!efi::IsError(table->con_in->ReadKeyStroke(table->con_in, &key))) {
      char line[40];
      snprintf(line, sizeof line, "echo: key %04x %04x\n", key.scan_code, unsigned(key.unicode_char));
      DebugConsoleWrite(line);
    }
    efi::Ignore(Boot().Stall(10000));  // lets the firmware's timer run between polls
  }
}
}  // namespace platform
