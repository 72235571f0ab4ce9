#include "frontend/console_watch.h"

#include "platform/system.h"
#include "platform/uefi/simple_text.h"

namespace frontend {
namespace {

// The console's own members stay known after the session: a driver that copied ours while it ran still
// reaches the console through them.
struct WatchState {
  efi::SimpleTextOutput* console = nullptr;
  efi::SimpleTextOutput own{};  // the console's members before the watch took them
  bool written = false;
};
WatchState g_watch;

efi::Status WatchedOutputString(efi::SimpleTextOutput* out, const efi::Char16* text) {
  g_watch.written = true;
  return g_watch.own.OutputString(out, text);
}
efi::Status WatchedClearScreen(efi::SimpleTextOutput* out) {
  g_watch.written = true;
  return g_watch.own.ClearScreen(out);
}
constexpr auto kWatchedOutputString = efi::kPublished<&WatchedOutputString>;
constexpr auto kWatchedClearScreen = efi::kPublished<&WatchedClearScreen>;

}  // namespace

CConsoleWatch::CConsoleWatch() {
  efi::SimpleTextOutput* console = platform::Sys().table ? platform::Sys().table->con_out : nullptr;
  if (!console || !console->OutputString || !console->ClearScreen || g_watch.console) return;
  g_watch.console = console;
  g_watch.own = *console;
  g_watch.written = false;
  console->OutputString = kWatchedOutputString;
  console->ClearScreen = kWatchedClearScreen;
}

CConsoleWatch::~CConsoleWatch() {
  efi::SimpleTextOutput* console = g_watch.console;
  if (!console) return;
  // A driver that took the members after us leads them through ours still: they stay watched, and a later
  // session does not take them a second time.
  if (console->OutputString.pointer != kWatchedOutputString.pointer ||
      console->ClearScreen.pointer != kWatchedClearScreen.pointer)
    return;
  console->OutputString = g_watch.own.OutputString;
  console->ClearScreen = g_watch.own.ClearScreen;
  g_watch.console = nullptr;
  g_watch.written = false;
}

bool CConsoleWatch::TakeWritten() {
  bool written = g_watch.written;
  g_watch.written = false;
  return written;
}

}  // namespace frontend
