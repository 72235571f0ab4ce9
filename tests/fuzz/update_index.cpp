// The update server's index text.
#include <cstdint>
#include <memory>
#include <vector>

#include "update/net/net_log.h"
#include "update/net/update_index.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (update::net::SetLogSink([](const char*) {}), true);
  (void)quiet;
  std::vector<char> text(data, data + size);  // no terminator: the parser must not look for one
  auto index = std::make_unique<update::net::UpdateIndex>();
  efi::Ignore(update::net::AnalyzeIdx(text, index.get()));
  return 0;
}
