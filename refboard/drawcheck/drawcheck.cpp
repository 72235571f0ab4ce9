// The board's self-check, run in place of the setup driver: it publishes a post interface whose post-to-boot
// flow checks the board's modules as the setup driver will use them, draws the fixed scene and logs its
// checksum, then echoes keys and pointer events until Esc. Every line goes out as a debug status code, so the
// board's debug log carries it to the VM test. Started as a boot application without the board, it draws at
// once, writes its lines to the debug console itself and shuts the machine down.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/system.h"
#include "platform/uefi/console_control.h"
#include "platform/uefi/graphics_output.h"
#include "platform/uefi/key_code.h"
#include "platform/uefi/pointer_protocol.h"
#include "platform/uefi/post_interface.h"
#include "platform/uefi/status_code_router.h"
#include "refboard/common/board.h"
#include "refboard/common/modules.h"
#include "refboard/drawcheck/scene.h"

namespace {

using platform::Boot;
namespace dc = board::drawcheck;

constexpr uint32_t kDebugCodeValue = 0x03000000;
constexpr size_t kMessageSize = 256;
constexpr uint64_t kPollMicroseconds = 10000;
constexpr uint64_t kEchoSeconds = 120;
constexpr uint64_t kPollsPerSecond = 1000000 / kPollMicroseconds;

// Without the board nobody listens to status codes.
bool report_through_status_codes = true;

// The string record of a debug report, as the setup driver sends it.
struct DebugStringRecord {
  efi::StatusCodeData header;
  efi::StatusCodeStringType string_type;
  const char* text;
  uint64_t reserved;
};
static_assert(offsetof(DebugStringRecord, text) == efi::kStatusCodeStringPointerOffset);
static_assert(sizeof(DebugStringRecord) == 40);

void Report(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Report(const char* format, ...) {
  char message[kMessageSize];
  va_list arguments;
  va_start(arguments, format);
  vsnprintf(message, sizeof message, format, arguments);
  va_end(arguments);
  if (!report_through_status_codes) return platform::DebugConsoleWrite(message);
  auto* status = board::LocateProtocol<efi::StatusCodeProtocol>(efi::kStatusCodeRuntimeProtocolGuid);
  if (!status) return platform::DebugConsoleWrite("drawcheck: no status code protocol\n");
  DebugStringRecord record{
      .header = {.header_size = sizeof(efi::StatusCodeData),
                 .size = sizeof(DebugStringRecord) - sizeof(efi::StatusCodeData),
                 .type = efi::kStatusCodeDataTypeStringGuid},
      .string_type = efi::StatusCodeStringType::kAscii,
      .text = message,
      .reserved = 0,
  };
  efi::Ignore(status->ReportStatusCode(efi::status_code_type::kDebugCode, kDebugCodeValue, 0, nullptr,
                                       &record.header));
}

// Finds the first mode of the design width, reports it and switches to it.
void CheckDisplay(efi::GraphicsOutput* gop, const char* which) {
  for (uint32_t i = 0; i < gop->mode->max_mode; i++) {
    uint64_t size;
    efi::GraphicsOutputModeInformation* info;
    if (efi::IsError(gop->QueryMode(gop, i, &size, &info))) continue;
    uint32_t w = info->horizontal_resolution, h = info->vertical_resolution;
    efi::Ignore(Boot().FreePool(info));
    if (w != uint32_t(dc::kWidth)) continue;
    return Report("drawcheck: %s: first %d-wide mode %u is %ux%u\n", which, dc::kWidth, i, w, h);
  }
  Report("drawcheck: %s: no %d-wide mode\n", which, dc::kWidth);
}

efi::GraphicsOutput* SetDesignMode() {
  auto* gop = board::LocateProtocol<efi::GraphicsOutput>(efi::kGraphicsOutputProtocolGuid);
  if (!gop) return nullptr;
  CheckDisplay(gop, "graphics output");
  if (auto* out = board::HandleProtocol<efi::GraphicsOutput>(platform::Sys().table->console_out_handle,
                                                             efi::kGraphicsOutputProtocolGuid))
    CheckDisplay(out, "console output");
  for (uint32_t i = 0; i < gop->mode->max_mode; i++) {
    uint64_t size;
    efi::GraphicsOutputModeInformation* info;
    if (efi::IsError(gop->QueryMode(gop, i, &size, &info))) continue;
    bool design = info->horizontal_resolution == uint32_t(dc::kWidth) &&
                  info->vertical_resolution == uint32_t(dc::kHeight);
    efi::Ignore(Boot().FreePool(info));
    if (!design) continue;
    efi::Status s = gop->SetMode(gop, i);
    Report("drawcheck: set mode %u (status %llx), now %ux%u\n", i, (unsigned long long)s,
           gop->mode->info->horizontal_resolution, gop->mode->info->vertical_resolution);
    break;
  }
  return gop;
}

void CheckConsoleControl() {
  auto* control = board::LocateProtocol<efi::ConsoleControl>(efi::kConsoleControlProtocolGuid);
  if (!control) return Report("drawcheck: no console control\n");
  efi::Ignore(control->SetMode(control, efi::ScreenMode::kGraphics));
  efi::ScreenMode mode;
  bool graphics = false, locked = true;
  efi::Status s = control->GetMode(control, &mode, &graphics, &locked);
  Report("drawcheck: console control mode %u graphics %d locked %d (status %llx)\n", unsigned(mode), graphics,
         locked, (unsigned long long)s);
}

void Draw(efi::GraphicsOutput* gop) {
  auto* pixels = static_cast<uint32_t*>(malloc(size_t(dc::kWidth) * dc::kHeight * sizeof(uint32_t)));
  if (!pixels) return Report("drawcheck: no memory for the frame\n");
  bool ok = dc::DrawScene(pixels);
  if (gop)
    efi::Ignore(gop->Blt(gop, reinterpret_cast<efi::BltPixel*>(pixels), efi::BltOperation::BufferToVideo, 0,
                         0, 0, 0, dc::kWidth, dc::kHeight, 0));
  Report("drawcheck: checksum %08x%s\n", dc::Checksum(pixels), ok ? "" : " (incomplete)");
  Report("drawcheck: stack used %zu bytes\n", platform::runtime::StackUsed());
  free(pixels);
}

// Echoes keys and pointer changes; returns at Esc or after kEchoSeconds.
void Echo() {
  efi::Handle console = platform::Sys().table->console_in_handle;
  auto* keys = board::HandleProtocol<efi::KeyCodeProtocol>(console, efi::kKeyCodeProtocolGuid);
  auto* pointer = board::LocateProtocol<efi::PointerProtocol>(efi::kPointerProtocolGuid);
  Report("drawcheck: key-code protocol %s, pointer protocol %s\n", keys ? "found" : "missing",
         pointer ? "found" : "missing");
  if (!keys && !pointer) return;
  if (pointer) {
    efi::Ignore(pointer->SetArea(pointer, 0, 0, dc::kWidth, dc::kHeight));
    efi::Ignore(pointer->SetInputMask(pointer, efi::pointer_input::kAll));
  }
  Report("drawcheck: echoing input\n");
  int32_t last_x = -1, last_y = -1;
  efi::PointerEvent last_event = efi::PointerEvent::kMove;
  for (uint64_t n = 0; n < kEchoSeconds * kPollsPerSecond; n++) {
    efi::KeyCodeRecord key;
    if (keys && !efi::IsError(keys->ReadKey(keys, &key))) {
      Report("drawcheck: key scan %04x char %04x shift %08x toggle %02x\n", key.key.scan_code,
             key.key.unicode_char, key.shift_state, key.toggle_state);
      if (key.key.scan_code == efi::scan::kEsc) return Report("drawcheck: done\n");
    }
    if (pointer) {
      int32_t x, y;
      uint32_t buttons;
      efi::PointerEvent event;
      efi::Ignore(pointer->Sample(pointer, nullptr));
      if (!efi::IsError(pointer->ReadPosition(pointer, &x, &y, &buttons)) &&
          !efi::IsError(pointer->ReadEvent(pointer, &event)) &&
          (x != last_x || y != last_y || event != last_event)) {
        Report("drawcheck: pointer %d %d event %u held %d\n", x, y, unsigned(event),
               pointer->IsButtonHeld(nullptr, pointer));
        last_x = x, last_y = y, last_event = event;
      }
      pointer->Service(nullptr);
    }
    efi::Ignore(Boot().Stall(kPollMicroseconds));
  }
  Report("drawcheck: no Esc in %llu s\n", (unsigned long long)kEchoSeconds);
}

efi::Status RunChecks(efi::PostInterface*) {
  Report("drawcheck: post-to-boot flow\n");
  CheckConsoleControl();
  efi::GraphicsOutput* gop = SetDesignMode();
  Draw(gop);
  Echo();
  return EFI_SUCCESS;
}

// Runs the checks now, without a post interface call (no board: nothing to echo), and shuts down.
efi::Status RunNow() {
  report_through_status_codes = false;
  efi::Status s = RunChecks(nullptr);
  Report("drawcheck: shutting down\n");
  platform::Runtime().ResetSystem(efi::ResetType::Shutdown, EFI_SUCCESS, 0, nullptr);
  return s;
}

efi::PostInterface post{.PostToBootFlow = efi::kPublished<&RunChecks>};

}  // namespace

namespace board {
efi::Status StartDrawCheck(efi::Handle image, efi::SystemTable* table) {
  efi::Handle handle = nullptr;
  return platform::Boot().InstallProtocolInterface(&handle, &efi::kPostInterfaceGuid,
                                                   efi::InterfaceType::Native, &post);
}
efi::Status RunDrawCheck(efi::Handle image, efi::SystemTable* table) { return RunNow(); }
}  // namespace board
