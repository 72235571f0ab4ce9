/*
 * Defines the kind tag that each CRootContainer sets on itself.
 */
#include "gui/toolkit/core/root_container.h"

namespace gui {

const ContainerKind CRootContainer::kKind{"root"};

}  // namespace gui
