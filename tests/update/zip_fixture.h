// Archives for the unzip and download tests: one deflated entry, with knobs to spoil its header.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace update::test {

struct ZipEntry {
  std::string name = "K770T-LYNXES-4902.CAP";
  std::vector<uint8_t> content = std::vector<uint8_t>(5000, 0);
  int crc_delta = 0;          // added to the true CRC
  int64_t uncompressed = -1;  // -1: the true size
  int64_t compressed = -1;    // -1: the true size
  std::string extra = "xx";
};

// A local file header, then the entry's raw deflate data.
std::vector<uint8_t> MakeZip(const ZipEntry& e);

}  // namespace update::test
