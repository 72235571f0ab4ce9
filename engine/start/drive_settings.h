// What the engine does to the drives before the reset that ends a setup session.
#pragma once
#include <cstdint>

namespace engine {

// Tells every present drive that keeps its software settings over a reset to stop doing so, so that the
// settings just saved (a changed port mode, a locked drive) take effect after the reset. Returns the number
// of drive-bus instances walked (0 when the platform has none).
uint32_t DisableSataSettingsPreservation();
// The same as a member of the hook that runs before that reset.
uint64_t DisableSataSettingsPreservationHook(void* object, uint64_t value);

}  // namespace engine
