// The network clients' debug log. Every step and failure is written here; the wiring points the sink at the
// setup engine's debug print, tests at a recorder. Never pass a password or its bytes.
#pragma once
#include <cstdarg>

namespace update::net {

using LogSink = void (*)(const char* line);

// Replaces the sink (nullptr restores the debug console) and returns the previous one.
LogSink SetLogSink(LogSink sink);
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace update::net
