// In a host process an entry is a plain call: no interrupts to mask, the process's own stack and TLS.
#include "platform/runtime.h"

#include <cstdio>

#include "platform/system.h"

namespace platform::runtime {
void BeforeFirmwareCall() {}
void AfterFirmwareCall() {}
void EnterRaw(EntryFunction function, void* context) { function(context); }
size_t StackUsed() { return 0; }
}  // namespace platform::runtime

namespace platform {
void DebugConsoleWrite(const char* text) { fputs(text, stderr); }
}  // namespace platform
