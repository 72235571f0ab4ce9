#include "boot/launch/shell_watch.h"

#include "boot/image/logo.h"
#include "boot/post/screen.h"
#include "platform/system.h"
#include "platform/uefi/simple_text.h"

namespace boot {
namespace {

// The text mode the shell expects to find.
constexpr uint64_t kShellTextMode = 3;

struct Watch {
  const efi::Guid* protocol;
  efi::Event event = nullptr;
  void* registration = nullptr;
};
Watch watches[] = {{&kShellEnvironmentGuid}, {&kShellProtocolGuid}};

void Close(Watch& watch) {
  if (watch.event) efi::Ignore(platform::Boot().CloseEvent(watch.event));
  watch.event = nullptr;
  watch.registration = nullptr;
}

void EFIAPI OnShellStarted(efi::Event event, void*) {
  platform::runtime::Enter([&] {
    InvalidateBgrt();
    ClearGopScreen();
    efi::SimpleTextOutput* out = platform::Sys().table->con_out;
    if (out) efi::Ignore(out->ClearScreen(out));
    for (Watch& watch : watches)
      if (watch.event == event) Close(watch);
    if (out) efi::Ignore(out->EnableCursor(out, true));
    CloseShellWatch();
    if (out) efi::Ignore(out->SetMode(out, kShellTextMode));
    return 0;
  });
}

}  // namespace

void WatchForShell() {
  for (Watch& watch : watches) {
    if (watch.event) continue;
    if (efi::IsError(platform::Boot().CreateEvent(efi::event_type::kNotifySignal, efi::kTplCallback,
                                                  &OnShellStarted, nullptr, &watch.event)))
      continue;
    if (efi::IsError(
            platform::Boot().RegisterProtocolNotify(watch.protocol, watch.event, &watch.registration)))
      Close(watch);
  }
}

void CloseShellWatch() {
  for (Watch& watch : watches) Close(watch);
}

bool ShellWatchOpen() { return watches[0].event || watches[1].event; }

}  // namespace boot
