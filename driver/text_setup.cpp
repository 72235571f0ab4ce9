#include "driver/text_setup.h"

#include "boot/context.h"
#include "engine/core/debug_print.h"
#include "engine/core/hooks.h"
#include "engine/forms/forms.h"
#include "engine/hii/version_strings.h"
#include "engine/save/exit_commands.h"
#include "engine/text/screen.h"
#include "frontend/launch.h"
#include "frontend/start.h"
#include "platform/system.h"
#include "platform/uefi/graphics_output.h"
#include "platform/uefi/pointer_protocol.h"
#include "textui/screen/page_tab_bar.h"
#include "textui/screen/setup_session.h"

#ifndef SETUP_BOARD_TEXT_SETUP
#define SETUP_BOARD_TEXT_SETUP 0
#endif

namespace driver {
namespace {

// The board's choice: setup in text mode even where graphics would run.
constexpr bool kBoardChoosesTextSetup = SETUP_BOARD_TEXT_SETUP != 0;

bool Present(const efi::Guid& guid) {
  void* found = nullptr;
  return !efi::IsError(platform::Boot().LocateProtocol(&guid, nullptr, &found)) && found;
}

[[noreturn]] void ResetAfterSetup() {
  engine::RunHook(engine::HookId::BeforeSetupReset);
  platform::Runtime().ResetSystem(efi::ResetType::Cold, EFI_SUCCESS, 0, nullptr);
  for (;;) {
  }
}

}  // namespace

efi::Status RunTextSetup() {
  boot::BootContext& flow = boot::BootCtx();
  flow.setup_active = 1;
  frontend::StartPlan plan;
  efi::Status status = frontend::GuiStart(plan);
  if (efi::IsError(status)) {
    frontend::ReleaseSessionData();
    flow.setup_active = 0;
    engine::DebugLog("Setup: the text screen had nothing to show: %r\n", status);
    return status;
  }
  // The title and version lines of the own strings carry the firmware's numbers from here on.
  engine::FillTitleAndVersionStrings();
  uint32_t first = textui::PageNumberOfIndex(plan.tabs[plan.first_tab].page);
  // The text screen shows the tabs that the start chose for the frame.
  std::vector<uint16_t> tabs;
  for (const frontend::FrameTab& tab : plan.tabs)
    if (uint32_t page = textui::PageNumberOfIndex(tab.page)) tabs.push_back(uint16_t(page));
  textui::SetSessionTabs(tabs.data(), uint16_t(tabs.size()));
  engine::DebugLog("Setup: text screen\n");
  textui::ScreenOutcome outcome = textui::RunTextSetupScreen(first ? first : textui::kCommandsPage);
  textui::SetSessionTabs(nullptr, 0);
  bool reset = outcome == textui::ScreenOutcome::Reset || engine::ResetRequiredFlag();
  engine::DebugLog(reset ? "Setup: text screen left for a reset\n" : "Setup: text screen left\n");
  frontend::ReleaseSessionData();
  flow.setup_active = 0;
  if (reset) ResetAfterSetup();
  return EFI_SUCCESS;
}

efi::Status RunSetupSession() {
  bool graphics = Present(efi::kGraphicsOutputProtocolGuid) && Present(efi::kPointerProtocolGuid);
  if (graphics && !kBoardChoosesTextSetup) return frontend::RunGraphicalSetup();
  return RunTextSetup();
}

}  // namespace driver
