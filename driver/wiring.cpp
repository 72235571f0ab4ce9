// The services that the start-up needs of the boot flow. The post interface belongs to the boot flow,
// which fills its 18 operations; until that subsystem is part of the image, the interface and the
// BGRT-status interface are published with operations that answer EFI_UNSUPPORTED, so that callers learn
// that the service is not there rather than finding no interface at all. Not yet done: both tables.
//
// Saving, the browser protocol and driver health reach the boot flow's option lists, the confirm and
// message boxes, the front end and the callback machinery through their service tables. None of those
// subsystems is part of the image yet, so every member stays empty: a save then leaves BootOrder and the
// option variables alone, SendForm answers EFI_UNSUPPORTED and BrowserCallback is refused outside a
// callback, which is always.
#include "driver/wiring.h"

#include "driver/hook_table.h"
#include "engine/browser/form_browser.h"
#include "engine/health/driver_health.h"
#include "engine/save/services.h"
#include "engine/start/services.h"
#include "platform/uefi/function.h"

namespace driver {
namespace {

inline constexpr size_t kPostOperations = 18;

efi::Status NotYetServed() { return EFI_UNSUPPORTED; }

struct PostInterfaceTable {
  efi::Function<efi::Status()> operations[kPostOperations];
};
static_assert(sizeof(PostInterfaceTable) == kPostOperations * sizeof(void*));

struct BgrtStatusTable {
  efi::Function<efi::Status()> invalidate;
};

PostInterfaceTable MakePostInterface() {
  PostInterfaceTable table;
  for (auto& operation : table.operations) operation = efi::kPublished<&NotYetServed>;
  return table;
}

PostInterfaceTable post_interface = MakePostInterface();
BgrtStatusTable bgrt_status{efi::kPublished<&NotYetServed>};

}  // namespace

void WireSubsystems() {
  engine::BindHookTable(HookTable());
  engine::StartupServices services;
  services.post_interface = &post_interface;
  services.bgrt_status_interface = &bgrt_status;
  engine::BindStartupServices(services);
  engine::BindSaveServices(engine::SaveServices{});
  engine::BindBrowserServices(engine::BrowserServices{});
  engine::BindHealthServices(engine::HealthServices{});
}

}  // namespace driver
