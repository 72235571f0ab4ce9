#include "boot/context.h"
#include "boot/board/hook_members.h"
#include "boot/board/platform_members.h"

#include "boot/image/logo.h"
#include "boot/options/delete_option.h"
#include "boot/options/legacy_order.h"
#include "boot/options/order_options.h"
#include "boot/password/hdd_security.h"
#include "boot/password/post_interaction.h"
#include "boot/post/hot_keys.h"
#include "boot/post/post_event.h"
#include "boot/post/post_override.h"
#include "boot/post/power_on_screen.h"
#include "engine/start/startup.h"

namespace boot {
namespace {
BootContext context;
}

BootContext& BootCtx() { return context; }

void ResetBootContext() {
  FreeOptionLists();
  ForgetRemovedOptions();
  ForgetOrderOptionTexts();
  SetHideHiddenOptions(false);
  ResetLegacyOrder();
  FreeBootNowList();
  ResetLogoState();
  CancelConsoleNotifies();
  ForgetPostOverride();
  ResetHddSecurity();
  ResetPostInteraction();
  ResetHookMembers();
  ResetPlatformMembers();
  ForgetPostEvent();
  ClearHotKeyHandlers();
  context = BootContext{};
}

// The engine keeps the byte that the start-up sets and other modules read through operation 10.
PostStatus GetPostStatus() { return PostStatus(engine::PostStatus()); }
void SetPostStatus(PostStatus status) { engine::SetPostStatus(uint8_t(status)); }

}  // namespace boot
