// The setup engine's service tables: saving, the browser protocol, driver health and the forms' dialogs.
#pragma once

namespace driver {
void WireEngineServices();
}
