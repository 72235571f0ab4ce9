#include "update/net/unzip.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes RawDeflate(const Bytes& data) {
  z_stream s{};
  EXPECT_EQ(deflateInit2(&s, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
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

struct Entry {
  std::string name = "K770T-LYNXES-4902.CAP";
  Bytes content = Bytes(5000, 0);
  int crc_delta = 0;          // added to the true CRC
  int64_t uncompressed = -1;  // -1: the true size
  int64_t compressed = -1;    // -1: the true size
  std::string extra = "xx";
};

Bytes MakeZip(const Entry& e) {
  Bytes data = RawDeflate(e.content);
  Bytes zip;
  Put32(zip, 0x04034B50);
  Put16(zip, 20), Put16(zip, 0), Put16(zip, 8), Put32(zip, 0);
  Put32(zip, uint32_t(crc32(0, e.content.data(), uInt(e.content.size()))) + e.crc_delta);
  Put32(zip, e.compressed < 0 ? uint32_t(data.size()) : uint32_t(e.compressed));
  Put32(zip, e.uncompressed < 0 ? uint32_t(e.content.size()) : uint32_t(e.uncompressed));
  Put16(zip, uint16_t(e.name.size())), Put16(zip, uint16_t(e.extra.size()));
  zip.insert(zip.end(), e.name.begin(), e.name.end());
  zip.insert(zip.end(), e.extra.begin(), e.extra.end());
  zip.insert(zip.end(), data.begin(), data.end());
  return zip;
}

Bytes Pattern(size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; i++) b[i] = uint8_t(i * 7 + (i >> 9));
  return b;
}

std::u16string Name(const update::net::UnzippedImage& u) { return u.file_name; }

TEST(Unzip, InflatesTheFirstEntryAndKeepsOnlyTheLastPathComponent) {
  struct Case {
    const char* name;
    const char16_t* file;
  } cases[] = {{"K770T-LYNXES-4902.CAP", u"K770T-LYNXES-4902.CAP"},
               {"bios/new\\image.cap", u"image.cap"},
               {"\\EFI\\x.Cap", u"x.Cap"}};
  for (const Case& c : cases) {
    Entry e;
    e.name = c.name;
    e.content = Pattern(70000);
    update::net::UnzippedImage out;
    ASSERT_EQ(update::net::UnzipFirstEntry(MakeZip(e), &out), EFI_SUCCESS) << c.name;
    EXPECT_EQ(Bytes(out.image.data(), out.image.data() + out.image.size()), e.content);
    EXPECT_EQ(Name(out), c.file);
  }
}

TEST(Unzip, RefusesBadArchives) {
  struct Case {
    const char* what;
    Entry entry;
    size_t cut;  // bytes taken off the end
    efi::Status expected;
  } cases[] = {
      {"crc mismatch", {.crc_delta = 1}, 0, EFI_CRC_ERROR},
      {"data descriptor: zero sizes", {.uncompressed = 0, .compressed = 0}, 0, EFI_BAD_BUFFER_SIZE},
      {"data cut short", {}, 3, EFI_VOLUME_CORRUPTED},
      {"compressed size past the end", {.compressed = 0xFFFFFFF0}, 0, EFI_VOLUME_CORRUPTED},
      {"stated size too small for the data", {.uncompressed = 100}, 0, EFI_VOLUME_CORRUPTED},
      {"above the size cap", {.uncompressed = 0xFFFFFFFF}, 0, EFI_BAD_BUFFER_SIZE},
      {"boot loader name", {.name = "EFI/BOOT/BOOTX64.EFI"}, 0, EFI_UNSUPPORTED},
      {"shell", {.name = "shell.efi"}, 0, EFI_UNSUPPORTED},
      {"only a suffix", {.name = "dir/.cap"}, 0, EFI_UNSUPPORTED},
      {"empty name", {.name = ""}, 0, EFI_UNSUPPORTED},
      {"name too long", {.name = std::string(130, 'a') + ".cap"}, 0, EFI_UNSUPPORTED},
      {"control character", {.name = "a\nb.cap"}, 0, EFI_UNSUPPORTED},
  };
  for (const Case& c : cases) {
    Bytes zip = MakeZip(c.entry);
    zip.resize(zip.size() - c.cut);
    update::net::UnzippedImage out;
    EXPECT_EQ(update::net::UnzipFirstEntry(zip, &out), c.expected) << c.what;
    EXPECT_TRUE(out.image.empty()) << c.what;
  }
}

TEST(Unzip, EveryTruncationOfTheArchiveFailsCleanly) {
  Bytes zip = MakeZip({.content = Pattern(3000)});
  for (size_t n = 0; n < zip.size(); n++) {
    update::net::UnzippedImage out;
    EXPECT_TRUE(efi::IsError(update::net::UnzipFirstEntry({zip.data(), n}, &out))) << n;
  }
  // Garbage in place of deflate data.
  Bytes junk = zip;
  for (size_t i = 30 + 21 + 2; i < junk.size(); i++) junk[i] ^= 0xA5;
  update::net::UnzippedImage out;
  EXPECT_TRUE(efi::IsError(update::net::UnzipFirstEntry(junk, &out)));
}

}  // namespace
