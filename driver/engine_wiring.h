// The setup engine's service tables: saving, the browser protocol, driver health and the forms' dialogs.
#pragma once
#include "engine/browser/form_browser.h"
#include "engine/save/services.h"

namespace driver {
// Binds the tables; each amend function (may be null) adds the members of the layer above the engine.
void WireEngineServices(void (*amend_save)(engine::SaveServices&) = nullptr,
                        void (*amend_browser)(engine::BrowserServices&) = nullptr);
}  // namespace driver
