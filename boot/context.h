// The boot flow's module-wide state, in one object: the POST flags, the option lists and the post
// interface's own records. Tests start afresh with ResetBootContext.
#pragma once
#include <cstddef>
#include <cstdint>

#include "boot/options/boot_list.h"
#include "boot/options/boot_options.h"
#include "platform/uefi/graphics_output.h"

namespace boot {

// The power-on progress state shared with the front end.
enum class PostStatus : uint8_t {
  Start = 0,
  TextScreen = 1,
  QuietLogo = 2,
  Waiting = 3,
  InSetup = 4,
  FrontEndRunning = 5,
  BootMenuAsked = 6,
  Booting = 7,
};

// The password level granted at power-on or at setup entry.
enum class AccessLevel : uint32_t { None = 0, User = 1, Administrator = 2 };

struct ProgressBarRecord {
  uint64_t x = 0, y = 0, width = 0, height = 0;
  efi::BltPixel background{0, 0, 0, 0};
  efi::BltPixel border{192, 192, 192, 0};
  efi::BltPixel bar{192, 192, 192, 0};
  uint64_t step_width = 0;
  uint64_t filled_width = 0;
  uint8_t drawing_allowed = 0;
  uint8_t started = 0;
};

struct BootContext {
  // The POST flow.
  uint64_t post_flow_depth = 0;
  volatile uint32_t pending_boot_flow = 0;
  volatile uint8_t enter_setup_request = 0;
  uint8_t setup_active = 0;
  uint8_t stay_in_setup = 0;
  uint8_t post_drawing_allowed = 1;
  AccessLevel access_level = AccessLevel::None;
  uint8_t quiet_boot_active = 0;
  volatile uint8_t wait_done = 0;
  uint64_t key_option_number = ~uint64_t(0);
  bool boot_menu_message_shown = false;
  bool first_launch_done = false;

  // The option model.
  BootOptionList boot_options;
  BootOptionList driver_options;
  bool option_lists_built = false;  // set once BuildOptionLists has run in this boot
  KeyOptionList key_options;
  uint16_t disabled_boot_number = kNoFreeNumber;
  uint16_t disabled_driver_number = kNoFreeNumber;

  // The post interface's records.
  ProgressBarRecord progress_bar;

  // The boot menu.
  BootNowList boot_now;
  uint16_t boot_menu_selection = 0;

  // The launch.
  efi::Handle last_started_image = nullptr;
};

BootContext& BootCtx();
// Frees what the state owns and starts afresh.
void ResetBootContext();

PostStatus GetPostStatus();
void SetPostStatus(PostStatus status);

}  // namespace boot
