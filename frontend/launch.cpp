#include "frontend/launch.h"

#include "boot/context.h"
#include "boot/post/power_on_screen.h"
#include "engine/core/debug_print.h"
#include "engine/core/firmware.h"
#include "engine/core/hooks.h"
#include "engine/hii/version_strings.h"
#include "engine/save/exit_commands.h"
#include "engine/start/startup.h"
#include "frontend/session.h"
#include "frontend/start.h"
#include "gui/toolkit/app/time_marks.h"
#include "gui/toolkit/image/firmware_image_source.h"
#include "platform/hardware.h"
#include "platform/system.h"
#include "platform/uefi/image_resource.h"
#include "platform/uefi/pointer_protocol.h"

namespace frontend {
namespace {

// The chipset's reset control register: bit 3 says a full reset is armed, 0x0E starts a hard one.
inline constexpr uint16_t kResetControlPort = 0xCF9;
inline constexpr uint8_t kFullResetArmed = 0x08;
inline constexpr uint8_t kHardReset = 0x0E;

// The POST states in which setup owns the screen: its graphics mode is set at setup entry.
inline constexpr uint8_t kPostStatusSetupScreen = 4, kPostStatusInSetup = 5;
// The progress code for entering user setup in a boot-service driver.
inline constexpr uint32_t kUserSetupProgressCode = 0x03050007;

bool setup_entry_done = false;
ScreenGeometry last_geometry;

void ClearScreen(efi::GraphicsOutput* gop, const ScreenGeometry& geometry) {
  efi::BltPixel black{};
  efi::Ignore(
      gop->Blt(gop, &black, efi::BltOperation::VideoFill, 0, 0, 0, 0, geometry.width, geometry.height, 0));
}

[[noreturn]] void ResetMachine() {
  engine::RunHook(engine::HookId::BeforeSetupReset);
  if (platform::Hw().In8(kResetControlPort) & kFullResetArmed)
    platform::Hw().Out8(kResetControlPort, kHardReset);
  platform::Runtime().ResetSystem(efi::ResetType::Cold, EFI_SUCCESS, 0, nullptr);
  for (;;) {
  }
}

}  // namespace

void SetResetRequired() { engine::ResetRequiredFlag() = 1; }
bool ResetRequired() { return engine::ResetRequiredFlag() != 0; }
const ScreenGeometry& LastGeometry() { return last_geometry; }

void SetGopMode1024(efi::GraphicsOutput* gop) {
  for (uint32_t mode = 0;; mode++) {
    uint64_t size = 0;
    efi::GraphicsOutputModeInformation* info = nullptr;
    if (efi::IsError(gop->QueryMode(gop, mode, &size, &info)) || !info) return;
    bool wanted = info->horizontal_resolution == kDesignWidth;
    efi::Ignore(platform::Boot().FreePool(info));
    if (wanted) {
      if (gop->mode->mode != mode) efi::Ignore(gop->SetMode(gop, mode));
      return;
    }
  }
}

void ForgetSetupEntry() { setup_entry_done = false; }

void ProcessSetupEntry() {
  if (setup_entry_done) return;
  efi::Ignore(engine::SignalProtocolNotify(engine::step::kSetupEntry));
  setup_entry_done = true;
  engine::RunHook(engine::HookId::SetupEntry);
  uint8_t post = engine::PostStatus();
  if (post == kPostStatusSetupScreen || post == kPostStatusInSetup) {
    if (auto* gop = platform::LocateProtocol<efi::GraphicsOutput>(efi::kGraphicsOutputProtocolGuid))
      SetGopMode1024(gop);
  }
  efi::Ignore(engine::SignalProtocolNotify(engine::step::kSetupEntry));
  efi::Ignore(engine::ReportStatusValue(efi::status_code_type::kProgressCode, kUserSetupProgressCode));
}

efi::Status LaunchGraphicalSetup(efi::Handle, efi::SystemTable*) {
  gui::marks::ReadSwitch();
  auto* gop = platform::LocateProtocol<efi::GraphicsOutput>(efi::kGraphicsOutputProtocolGuid);
  if (!gop) return EFI_NOT_FOUND;
  // The mode is chosen before the pointer is looked for: without a pointer setup is not entered, but the
  // screen is in the mode that setup would have used.
  SetGopMode1024(gop);
  last_geometry = MakeGeometry(gop->mode->info->horizontal_resolution, gop->mode->info->vertical_resolution);
  gui::marks::Note("mode set");
  auto* pointer = platform::LocateProtocol<efi::PointerProtocol>(efi::kPointerProtocolGuid);
  if (!pointer) return EFI_NOT_FOUND;
  efi::Ignore(pointer->SetArea(pointer, 0, 0, last_geometry.width, last_geometry.height));
  efi::Ignore(pointer->SetInputMask(pointer, efi::pointer_input::kAll));
  efi::Ignore(pointer->SetCursorMode(pointer, efi::PointerCursorMode::kCaller));
  engine::DebugLog("Setup: graphical front end at %dx%d\n", int(last_geometry.width),
                   int(last_geometry.height));
  efi::Status status;
  {
    // The session's pointer provider takes the pointer's first state; then the board's picture package is
    // opened, for the session's length (the protocol is optional).
    CFrontEndSession session(gop, pointer, last_geometry);
    efi::Ignore(gui::CFirmwareImageSource::OpenPackage(&platform::Boot(), efi::kBoardImagePackageGuid));
    gui::marks::Note("session made");
    status = session.Run();
    efi::Ignore(gui::CFirmwareImageSource::ClosePackage(&platform::Boot(), efi::kBoardImagePackageGuid));
  }
  ClearScreen(gop, last_geometry);
  efi::Ignore(pointer->Release(pointer));
  ReleaseSessionData();
  if (efi::IsError(status)) {
    engine::DebugLog("Setup: the front end had nothing to show: %r\n", status);
    return status;
  }
  if (ResetRequired()) ResetMachine();
  return EFI_SUCCESS;
}

efi::Status RunGraphicalSetup() {
  boot::BootContext& flow = boot::BootCtx();
  boot::StopPostKeyTimer();
  flow.setup_active = 1;
  // A session that SendForm opens never passed the boot flow's filling of the version line.
  engine::RefreshVersionStrings();
  efi::Status status = LaunchGraphicalSetup(platform::Sys().image, platform::Sys().table);
  flow.setup_active = 0;
  return status;
}

}  // namespace frontend
