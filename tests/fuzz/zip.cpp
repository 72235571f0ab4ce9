// A downloaded archive: the first entry unpacked and checked against its CRC-32.
#include <cstdint>
#include <vector>

#include "update/net/net_log.h"
#include "update/net/unzip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (update::net::SetLogSink([](const char*) {}), true);
  (void)quiet;
  std::vector<uint8_t> archive(data, data + size);
  update::net::UnzippedImage out;
  efi::Ignore(update::net::UnzipFirstEntry(archive, &out, 1 << 20));
  return 0;
}
