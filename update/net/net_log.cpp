#include "update/net/net_log.h"

#include <cstdio>

#include "platform/system.h"

namespace update::net {
namespace {
// One line of the log; longer lines are cut.
constexpr size_t kLogLineBytes = 256;
LogSink g_sink = nullptr;
}  // namespace

LogSink SetLogSink(LogSink sink) {
  LogSink old = g_sink;
  g_sink = sink;
  return old;
}

void Log(const char* format, ...) {
  char line[kLogLineBytes];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (g_sink)
    g_sink(line);
  else
    platform::DebugConsoleWrite(line);
}

}  // namespace update::net
