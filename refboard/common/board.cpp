#include "refboard/common/board.h"

#include <cstdio>

namespace board {

void Log(const char* format, ...) {
  constexpr size_t kLineSize = 256;
  char line[kLineSize];
  va_list arguments;
  va_start(arguments, format);
  vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  platform::DebugConsoleWrite(line);
}

}  // namespace board
