/*
 * Installs a log sink during static initialization that appends lines to a string built on first
 * use.
 */
#include "tests/update/log_capture.h"

#include "update/net/net_log.h"

namespace test_log {
std::string& Text() {
  static std::string text;
  return text;
}
namespace {
const bool installed = (update::net::SetLogSink([](const char* line) { Text() += line; }), true);
}
}  // namespace test_log
