#include "platform/system.h"

namespace platform {

System& Sys() {
  static System system;
  return system;
}

void BindSystem(efi::Handle image, efi::SystemTable* table) {
  System& s = Sys();
  s.image = image;
  s.table = table;
  s.boot = table ? table->boot_services : nullptr;
  s.runtime = table ? table->runtime_services : nullptr;
}

}  // namespace platform
