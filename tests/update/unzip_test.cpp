#include "update/net/unzip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/update/zip_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

using update::test::MakeZip;
using Entry = update::test::ZipEntry;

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
