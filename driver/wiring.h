// Wires every subsystem of this image to the setup core: the hook table and the upward services.
#pragma once

namespace driver {
void WireSubsystems();
}
