#include "engine/data/nvar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
constexpr efi::Guid kGuid = efi::MakeGuid("4599D26F-1A11-49B8-B91F-858745CFF824");
constexpr efi::Guid kOther = efi::MakeGuid("11111111-2222-3333-4444-555555555555");

struct Record {
  uint8_t flags = engine::nvar_flag::kValid | engine::nvar_flag::kGuidInRecord;
  std::string name = "Var";
  Bytes data;
  uint32_t next = engine::kNvarNoNext;
  bool checksum = false;  // with an extended header that asks for it
  int corrupt_checksum = 0;
  uint8_t guid_index = 0;
};

Bytes Encode(const Record& r) {
  Bytes b = {'N', 'V', 'A', 'R', 0, 0, uint8_t(r.next), uint8_t(r.next >> 8), uint8_t(r.next >> 16), r.flags};
  uint8_t flags = r.flags | (r.checksum ? engine::nvar_flag::kExtendedHeader : 0);
  b[9] = flags;
  if (!(flags & engine::nvar_flag::kDataOnly)) {
    if (flags & engine::nvar_flag::kGuidInRecord) {
      const auto* g = reinterpret_cast<const uint8_t*>(&kGuid);
      b.insert(b.end(), g, g + 16);
    } else {
      b.push_back(r.guid_index);
    }
    for (char c : r.name) {
      b.push_back(uint8_t(c));
      if (!(flags & engine::nvar_flag::kAsciiName)) b.push_back(0);
    }
    b.push_back(0);
    if (!(flags & engine::nvar_flag::kAsciiName)) b.push_back(0);
  }
  b.insert(b.end(), r.data.begin(), r.data.end());
  if (r.checksum) b.insert(b.end(), {engine::kNvarChecksumPresent, 0 /* sum */, 4, 0});
  b[4] = uint8_t(b.size());
  b[5] = uint8_t(b.size() >> 8);
  if (r.checksum) {
    uint8_t sum = uint8_t(b[9] + b[4] + b[5]);
    for (size_t i = 10; i < b.size(); i++) sum = uint8_t(sum + b[i]);
    b[b.size() - 3] = uint8_t(0 - sum + r.corrupt_checksum);
  }
  return b;
}

Bytes Image(std::vector<Bytes> records, bool guid_area = true) {
  Bytes image;
  for (auto& r : records) image.insert(image.end(), r.begin(), r.end());
  image.resize(image.size() + 32, 0xFF);
  if (guid_area) {
    const auto* g = reinterpret_cast<const uint8_t*>(&kGuid);
    std::copy(g, g + 16, image.end() - 16);
  }
  return image;
}

std::string Read(const Bytes& image, const char16_t* name, const efi::Guid& guid = kGuid) {
  engine::NvarStore store;
  engine::InitNvarStore(&store, image.data(), image.size(), 0);
  uint8_t buffer[64];
  size_t size = sizeof buffer;
  efi::Status status = engine::ReadNvarVariable(name, &guid, &size, buffer, store);
  if (status != EFI_SUCCESS) return status == EFI_NOT_FOUND ? "<none>" : "<error>";
  return std::string(buffer, buffer + size);
}

TEST(Nvar, VersionsChecksumsAndNames) {
  // A variable written three times: the head points to the second version, that one to the third.
  Record v1{.data = {'1'}};
  Bytes first = Encode(v1);
  Record v2{.flags = engine::nvar_flag::kValid | engine::nvar_flag::kDataOnly, .data = {'2', '2'}};
  Bytes second = Encode(v2);
  Record v3{.flags = engine::nvar_flag::kValid | engine::nvar_flag::kDataOnly, .data = {'3', '3', '3'}};
  Bytes third = Encode(v3);
  v1.next = uint32_t(first.size());
  v2.next = uint32_t(second.size());
  first = Encode(v1);
  second = Encode(v2);
  Bytes bad = Encode({.name = "Bad", .data = {'x'}, .checksum = true, .corrupt_checksum = 1});
  Bytes good = Encode({.name = "Good", .data = {'g'}, .checksum = true});
  Bytes ascii = Encode(
      {.flags = engine::nvar_flag::kValid | engine::nvar_flag::kAsciiName, .name = "Narrow", .data = {'n'}});
  Bytes image = Image({first, second, third, bad, good, ascii});
  EXPECT_EQ(Read(image, u"Var"), "333");
  EXPECT_EQ(Read(image, u"Bad"), "<none>");
  EXPECT_EQ(Read(image, u"Good"), "g");
  EXPECT_EQ(Read(image, u"Narrow"), "n");  // by GUID index 0 of the GUID area
  EXPECT_EQ(Read(image, u"Narrow", kOther), "<none>");

  engine::NvarStore store;
  engine::InitNvarStore(&store, image.data(), image.size(), 0);
  size_t size = 0;
  EXPECT_EQ(engine::ReadNvarVariable(u"Var", &kGuid, &size, nullptr, store), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 3u);
}

TEST(Nvar, DamagedImagesAreRefusedWithoutReadingOutside) {
  Bytes erased(64, 0xFF);
  EXPECT_EQ(Read(erased, u"Var"), "<none>");
  struct Case {
    const char* name;
    Bytes image;
  } cases[] = {
      {"GUID index beyond the image",
       Image({Encode({.flags = engine::nvar_flag::kValid, .data = {'x'}, .guid_index = 200})})},
      {"name without its terminator",
       [] {
         Bytes r = Encode({.data = {}});
         r.pop_back();  // cut the terminator off and shrink the record
         r.pop_back();
         r[4] = uint8_t(r.size());
         return Image({r});
       }()},
      {"extended header larger than the record",
       [] {
         Bytes r = Encode({.data = {'x'}, .checksum = true});
         r[r.size() - 2] = 0xF0;
         return Image({r});
       }()},
      {"record larger than the image",
       [] {
         Bytes r = Encode({.data = {'x'}});
         r[5] = 0x7F;
         return r;
       }()},
  };
  for (auto& c : cases) EXPECT_EQ(Read(c.image, u"Var"), "<none>") << c.name;
}

}  // namespace
