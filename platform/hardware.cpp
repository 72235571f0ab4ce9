#include "platform/hardware.h"

namespace platform {
namespace {
Hardware* installed = nullptr;
}

Hardware& Hw() { return *installed; }
void InstallHardware(Hardware* hardware) { installed = hardware; }

}  // namespace platform
