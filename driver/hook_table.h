// The hook table of this image: which functions run at each of the setup core's extension points.
#pragma once
#include "engine/core/hooks.h"

namespace driver {
const engine::HookTableView& HookTable();
}
