#include "boot/post/power_on_screen.h"

#include "boot/context.h"
#include "boot/image/logo.h"
#include "boot/options/boot_options.h"
#include "boot/post/hot_keys.h"
#include "boot/post/post_interface.h"
#include "boot/post/screen.h"
#include "boot/variables.h"
#include "engine/core/firmware.h"
#include "engine/core/hooks.h"
#include "engine/core/pool.h"
#include "engine/hii/strings.h"
#include "engine/text/screen.h"
#include "platform/system.h"
#include "platform/uefi/device_path.h"
#include "platform/uefi/firmware_volume.h"
#include "platform/uefi/graphics_output.h"
#include "platform/uefi/pointer_protocol.h"
#include "platform/uefi/simple_text.h"

namespace boot {
namespace {

constexpr uint64_t kPostKeyPeriod100ns = 5'000'000;  // 0.5 s
constexpr size_t kPasswordRecordSize = 81;
constexpr size_t kQuietBootByte = 80;
constexpr uint8_t kLightGrey = 0x07;
// The small logo at the top left of the text power-on screen, and the size of a text cell in pixels.
constexpr efi::Guid kSmallLogoFileGuid = efi::MakeGuid("63819805-67BB-46EF-AA8D-1524A19A01E4");
constexpr uint64_t kCellWidth = 8, kCellHeight = 19;

struct ConsoleWatch {
  uint32_t bit;
  const efi::Guid* protocol;
  bool needs_device_path;
  efi::Event event = nullptr;
  void* registration = nullptr;
  efi::Handle handle = nullptr;
  void* interface = nullptr;
};

struct ScreenState {
  ConsoleWatch watches[5] = {
      {console_bit::kGraphicsOutput, &efi::kGraphicsOutputProtocolGuid, true},
      {console_bit::kConsoleControl, &efi::kConsoleControlProtocolGuid, false},
      {console_bit::kTextInput, &efi::kSimpleTextInputProtocolGuid, false},
      {console_bit::kTextOutput, &efi::kSimpleTextOutputProtocolGuid, false},
      {console_bit::kPointer, &efi::kPointerProtocolGuid, false},
  };
  uint32_t console_bits = 0;
  bool started_from_notify = false;
  bool started = false;
  efi::ConsoleControl* console_control = nullptr;
  efi::Event post_key_timer = nullptr;
};
ScreenState screen;

bool HasDevicePath(efi::Handle handle) {
  void* path = nullptr;
  return !efi::IsError(platform::Boot().HandleProtocol(handle, &efi::kDevicePathProtocolGuid, &path)) && path;
}

// Takes one handle of the watch's protocol: a handle with a device path when the watch needs one.
bool TakeHandle(ConsoleWatch& watch, efi::Handle handle) {
  if (watch.needs_device_path && !HasDevicePath(handle)) return false;
  void* interface = nullptr;
  if (efi::IsError(platform::Boot().HandleProtocol(handle, watch.protocol, &interface))) return false;
  watch.handle = handle;
  watch.interface = interface;
  if (screen.console_bits & watch.bit) return true;
  // Text input counts only once the System Table has its console input.
  if (watch.bit == console_bit::kTextInput && !platform::Sys().table->con_in) return true;
  screen.console_bits |= watch.bit;
  return true;
}

// The handles installed since the last look.
void TakeNewHandles(ConsoleWatch& watch) {
  for (;;) {
    uint64_t count = 0;
    efi::Handle* handles = nullptr;
    if (efi::IsError(platform::Boot().LocateHandleBuffer(efi::LocateSearch::ByRegisterNotify, watch.protocol,
                                                         watch.registration, &count, &handles)))
      return;
    efi::Handle handle = count ? handles[0] : nullptr;
    efi::Ignore(platform::Boot().FreePool(handles));
    // Each new handle is reported once; one seen again means there is nothing new.
    if (!handle || handle == watch.handle) return;
    (void)TakeHandle(watch, handle);
  }
}

// A notification sees only the handles installed after its registration; those already there are looked
// up once by protocol.
void TakeInstalledHandles(ConsoleWatch& watch) {
  uint64_t count = 0;
  efi::Handle* handles = nullptr;
  if (efi::IsError(platform::Boot().LocateHandleBuffer(efi::LocateSearch::ByProtocol, watch.protocol, nullptr,
                                                       &count, &handles)))
    return;
  for (uint64_t i = 0; i < count && !TakeHandle(watch, handles[i]); i++) {
  }
  efi::Ignore(platform::Boot().FreePool(handles));
}

// The text screen and the console's mode: a mode that cannot be queried gives 80 x 24; a mode smaller in
// both directions becomes the text screen's size (its rows repacked) when `fit` allows it; a larger one is
// changed for the text screen's own size when `select_larger` is set.
enum class TextModeFit : uint8_t { Select, RepackOrSelect };
void FitTextScreenToConsole(efi::SimpleTextOutput* out, TextModeFit fit, bool select_larger) {
  engine::TextScreenState& text = engine::TextScreen();
  uint64_t columns = 0, rows = 0;
  if (!out->mode || efi::IsError(out->QueryMode(out, uint64_t(out->mode->mode), &columns, &rows))) {
    text.columns = engine::kFallbackTextColumns;
    text.rows = engine::kFallbackTextRows;
    return;
  }
  if (fit == TextModeFit::RepackOrSelect && columns < text.columns && rows < text.rows) {
    engine::RepackScreenRows(uint16_t(columns));
    text.columns = uint16_t(columns);
    text.rows = uint16_t(rows);
  } else if (select_larger && columns > text.columns && rows > text.rows) {
    engine::SelectTextMode();
  }
}

// The board's small logo at the top left of the text area (the console centres its cells on the screen);
// the rows it covers, which the message area starts below. No logo, no rows.
uint16_t DrawSmallLogo() {
  efi::GraphicsOutput* gop = LocateGraphicsOutput();
  uint64_t width = 0, height = 0;
  if (!gop || !GetScreenResolution(&width, &height)) return 0;
  const engine::TextScreenState& text = engine::TextScreen();
  uint64_t area_width = text.columns * kCellWidth, area_height = text.rows * kCellHeight;
  int64_t x = width > area_width ? int64_t((width - area_width) / 2) : 0;
  int64_t y = height > area_height ? int64_t((height - area_height) / 2) : 0;
  void* file = nullptr;
  size_t size = 0;
  if (efi::IsError(engine::ReadFirmwareFileRawSection(kSmallLogoFileGuid, &file, &size))) return 0;
  engine::PoolPtr<uint8_t> owned(static_cast<uint8_t*>(file));
  uint64_t logo_width = 0, logo_height = 0;
  efi::Status drawn =
      DrawLogoImage(file, size, LogoAlignment::LeftTop, x, y, false, &logo_width, &logo_height);
  InvalidateBgrt();
  if (efi::IsError(drawn)) return 0;
  return uint16_t((logo_height + kCellHeight - 1) / kCellHeight);
}

void StartWhenReady() {
  if ((screen.console_bits & console_bit::kScreenConsoles) == console_bit::kScreenConsoles &&
      platform::Sys().table->con_in && !screen.started_from_notify) {
    StartPostScreen();
    BuildKeyOptions();
    screen.started_from_notify = true;
  }
}

void EFIAPI ConsoleNotify(efi::Event, void* context) {
  platform::runtime::Enter([&] {
    auto* watch = static_cast<ConsoleWatch*>(context);
    if (!watch || uint8_t(GetPostStatus()) >= uint8_t(PostStatus::InSetup)) return 0;
    TakeNewHandles(*watch);
    StartWhenReady();
    return 0;
  });
}

}  // namespace

efi::Status RegisterConsoleNotifies() {
  efi::Status status = EFI_SUCCESS;
  for (ConsoleWatch& watch : screen.watches) {
    status = platform::Boot().CreateEvent(efi::event_type::kNotifySignal, efi::kTplCallback, &ConsoleNotify,
                                          &watch, &watch.event);
    if (efi::IsError(status)) break;
    status = platform::Boot().RegisterProtocolNotify(watch.protocol, watch.event, &watch.registration);
    if (efi::IsError(status)) break;
  }
  if (efi::IsError(status)) {
    CancelConsoleNotifies();
    return status;
  }
  for (ConsoleWatch& watch : screen.watches) TakeInstalledHandles(watch);
  StartWhenReady();
  return status;
}

void CancelConsoleNotifies() {
  for (ConsoleWatch& watch : screen.watches) {
    if (watch.event) efi::Ignore(platform::Boot().CloseEvent(watch.event));
    watch.event = nullptr;
    watch.registration = nullptr;
  }
  StopPostKeyTimer();
  screen = ScreenState{};
}

uint32_t ConsoleBits() { return screen.console_bits; }
efi::ConsoleControl* SavedConsoleControl() { return screen.console_control; }
bool PostScreenStartedOnce() { return screen.started; }

void SetScreenMode(efi::ScreenMode mode) {
  if (screen.console_control) efi::Ignore(screen.console_control->SetMode(screen.console_control, mode));
}

void StartPostScreen() {
  screen.started = true;
  efi::Ignore(platform::Boot().LocateProtocol(&efi::kConsoleControlProtocolGuid, nullptr,
                                              reinterpret_cast<void**>(&screen.console_control)));
  engine::BuildLanguageList();
  BootContext& c = BootCtx();
  OwnedVariable passwords = ReadSetupVariable(setup_variable::kPasswords);
  c.quiet_boot_active = passwords.size >= kPasswordRecordSize ? passwords.data.get()[kQuietBootByte] : 0;
  // The text screen takes the console's size before the password prompt draws on it.
  efi::SimpleTextOutput* out = platform::Sys().table->con_out;
  if (out) FitTextScreenToConsole(out, TextModeFit::RepackOrSelect, !c.quiet_boot_active);
  (void)engine::RunPostPasswordHook();
  bool graphics = (screen.console_bits & console_bit::kGraphicsOutput) && LocateGraphicsOutput();
  if (graphics && c.quiet_boot_active) {
    SetPostStatus(PostStatus::QuietLogo);
    SetScreenMode(efi::ScreenMode::kGraphics);
    engine::RunHook(engine::HookId::PostScreen);
    c.progress_bar.drawing_allowed = 1;
    if (c.progress_bar.started) DrawProgressBar();
  }
  if (out && (!c.quiet_boot_active || !graphics)) {
    ClearGopScreen();
    InvalidateBgrt();
    DrawTextPostScreen();
  }
  if (out) engine::RunHook(engine::HookId::PostScreenEnd);
  StartPostKeyTimer();
}

void DrawTextPostScreen() {
  efi::SimpleTextOutput* out = platform::Sys().table->con_out;
  if (!out) return;
  if (uint8_t(GetPostStatus()) <= uint8_t(PostStatus::FrontEndRunning)) SetPostStatus(PostStatus::TextScreen);
  SetScreenMode(efi::ScreenMode::kText);
  FitTextScreenToConsole(out, TextModeFit::Select, true);
  efi::Ignore(out->EnableCursor(out, false));
  efi::Ignore(out->SetAttribute(out, kLightGrey));
  efi::Ignore(out->ClearScreen(out));
  if (uint8_t(GetPostStatus()) > uint8_t(PostStatus::FrontEndRunning)) {
    InvalidateBgrt();
    return;
  }
  // The console's clear paints the whole screen, so the logo comes after it.
  uint16_t logo_rows = DrawSmallLogo();
  efi::Ignore(out->EnableCursor(out, false));
  engine::MoveMessageAreaTo(logo_rows);
  engine::RunHook(engine::HookId::TextPostScreen);
}

void StartPostKeyTimer() {
  if (screen.post_key_timer) return;
  if (efi::IsError(platform::Boot().CreateEvent(efi::event_type::kTimer | efi::event_type::kNotifySignal,
                                                efi::kTplCallback, &PollPostKeysOnTimer, nullptr,
                                                &screen.post_key_timer)))
    return;
  efi::Ignore(
      platform::Boot().SetTimer(screen.post_key_timer, efi::TimerDelay::Periodic, kPostKeyPeriod100ns));
  efi::Ignore(platform::Boot().SignalEvent(screen.post_key_timer));
}

void StopPostKeyTimer() {
  if (screen.post_key_timer) efi::Ignore(platform::Boot().CloseEvent(screen.post_key_timer));
  screen.post_key_timer = nullptr;
}

}  // namespace boot
