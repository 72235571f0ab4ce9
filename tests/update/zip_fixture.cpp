#include "tests/update/zip_fixture.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace update::test {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kLocalHeaderSignature = 0x04034B50;
constexpr uint16_t kVersionNeeded = 20, kMethodDeflate = 8;
constexpr int kRawDeflateWindowBits = -15, kMemoryLevel = 8, kBestCompression = 9;

Bytes RawDeflate(const Bytes& data) {
  z_stream s{};
  EXPECT_EQ(
      deflateInit2(&s, kBestCompression, Z_DEFLATED, kRawDeflateWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY),
      Z_OK);
  Bytes out(deflateBound(&s, data.size()));
  s.next_in = const_cast<Bytef*>(data.data());
  s.avail_in = uInt(data.size());
  s.next_out = out.data();
  s.avail_out = uInt(out.size());
  EXPECT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

void Put16(Bytes& b, uint32_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); }
void Put32(Bytes& b, uint32_t v) { Put16(b, v & 0xFFFF), Put16(b, v >> 16); }

}  // namespace

Bytes MakeZip(const ZipEntry& e) {
  Bytes data = RawDeflate(e.content);
  Bytes zip;
  Put32(zip, kLocalHeaderSignature);
  Put16(zip, kVersionNeeded), Put16(zip, 0), Put16(zip, kMethodDeflate), Put32(zip, 0);
  Put32(zip, uint32_t(crc32(0, e.content.data(), uInt(e.content.size()))) + e.crc_delta);
  Put32(zip, e.compressed < 0 ? uint32_t(data.size()) : uint32_t(e.compressed));
  Put32(zip, e.uncompressed < 0 ? uint32_t(e.content.size()) : uint32_t(e.uncompressed));
  Put16(zip, uint16_t(e.name.size())), Put16(zip, uint16_t(e.extra.size()));
  zip.insert(zip.end(), e.name.begin(), e.name.end());
  zip.insert(zip.end(), e.extra.begin(), e.extra.end());
  zip.insert(zip.end(), data.begin(), data.end());
  return zip;
}

}  // namespace update::test
