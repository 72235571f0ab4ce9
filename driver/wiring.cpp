// The services that the start-up needs of the boot flow: the post interface with its 18 operations, the
// boot flow's state for the boot-flow table's callbacks, and the flow's own services. The BGRT-status
// interface answers EFI_UNSUPPORTED until the logo is part of the image; the flow's "run setup" is the
// graphical front end's session.
#include "driver/wiring.h"

#include "boot/context.h"
#include "boot/post/post_interface.h"
#include "boot/post/power_on_screen.h"
#include "boot/services.h"
#include "driver/hook_table.h"
#include "engine/start/services.h"
#include "frontend/launch.h"
#include "platform/uefi/function.h"

namespace driver {
namespace {

efi::Status NotYetServed() { return EFI_UNSUPPORTED; }

struct BgrtStatusTable {
  efi::Function<efi::Status()> invalidate;
};
BgrtStatusTable bgrt_status{efi::kPublished<&NotYetServed>};

uint8_t AccessLevel() { return uint8_t(boot::BootCtx().access_level); }
void RequestSetup() { boot::BootCtx().enter_setup_request = 1; }

}  // namespace

void WireSubsystems() {
  engine::BindHookTable(HookTable());
  engine::StartupServices services;
  services.post_interface = boot::PostInterfaceTable();
  services.bgrt_status_interface = &bgrt_status;
  services.register_console_notifies = &boot::RegisterConsoleNotifies;
  services.cancel_console_notifies = &boot::CancelConsoleNotifies;
  services.access_level = &AccessLevel;
  services.request_setup = &RequestSetup;
  engine::BindStartupServices(services);
  boot::BootFlowServices flow;
  flow.run_setup = &frontend::RunGraphicalSetup;
  boot::BindBootFlowServices(flow);
}

}  // namespace driver
