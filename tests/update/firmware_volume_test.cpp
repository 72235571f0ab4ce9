#include "update/firmware_volume_search.h"

#include <gtest/gtest.h>
#include <lzma.h>

#include <cstring>
#include <vector>

#include "platform/uefi/firmware_volume.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr efi::Guid kDriver = efi::MakeGuid("97AF1D95-0C9E-4D6A-8B3F-2E1D5C7A9B40");
constexpr efi::Guid kOther = efi::MakeGuid("11111111-2222-3333-4444-555555555555");
constexpr efi::Guid kLzmaGuided = efi::MakeGuid("EE4E5898-3914-4259-9D6E-DC7BD79403CF");
const Bytes kPe = {'M', 'Z', 0x90, 0, 1, 2, 3, 4};

void Put(Bytes& b, uint64_t v, int n) {
  for (int i = 0; i < n; i++) b.push_back(uint8_t(v >> (8 * i)));
}
void PutGuid(Bytes& b, const efi::Guid& g) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&g);
  b.insert(b.end(), p, p + 16);
}
void Align(Bytes& b, size_t a, uint8_t fill = 0) {
  while (b.size() % a) b.push_back(fill);
}

Bytes Section(uint8_t type, const Bytes& data, bool extended = false) {
  Bytes s;
  if (extended) {
    Put(s, 0xFFFFFF, 3), s.push_back(type), Put(s, data.size() + 8, 4);
  } else {
    Put(s, data.size() + 4, 3), s.push_back(type);
  }
  s.insert(s.end(), data.begin(), data.end());
  return s;
}
Bytes Sections(std::initializer_list<Bytes> list) {
  Bytes b;
  for (const Bytes& s : list) Align(b, 4), b.insert(b.end(), s.begin(), s.end());
  return b;
}
Bytes File(const efi::Guid& name, uint8_t type, const Bytes& body, bool large = false) {
  Bytes f;
  PutGuid(f, name);
  f.push_back(0), f.push_back(0), f.push_back(type), f.push_back(large ? 1 : 0);
  size_t header = large ? 32 : 24;
  Put(f, large ? 0 : body.size() + header, 3);
  f.push_back(0xF8);  // state: data valid
  if (large) Put(f, body.size() + header, 8);
  f.insert(f.end(), body.begin(), body.end());
  return f;
}
Bytes Volume(std::initializer_list<Bytes> files) {
  Bytes v(0x48, 0);
  Bytes body;
  for (const Bytes& f : files) Align(body, 8, 0xFF), body.insert(body.end(), f.begin(), f.end());
  v.insert(v.end(), body.begin(), body.end());
  Align(v, 8, 0xFF);
  v.resize(v.size() + 8, 0xFF);  // free space
  uint64_t length = v.size();
  memcpy(&v[32], &length, 8);
  memcpy(&v[40], "_FVH", 4);
  v[48] = 0x48;
  return v;
}
Bytes Compression(uint8_t kind, const Bytes& payload) {
  Bytes d;
  Put(d, 0, 4), d.push_back(kind);
  d.insert(d.end(), payload.begin(), payload.end());
  return Section(efi::section_type::kCompression, d);
}
Bytes Lzma(const Bytes& raw, uint64_t claimed = 0) {
  lzma_options_lzma options;
  lzma_lzma_preset(&options, 6);
  lzma_stream s = LZMA_STREAM_INIT;
  EXPECT_EQ(lzma_alone_encoder(&s, &options), LZMA_OK);
  Bytes out(raw.size() + 1024);
  s.next_in = raw.data(), s.avail_in = raw.size(), s.next_out = out.data(), s.avail_out = out.size();
  EXPECT_EQ(lzma_code(&s, LZMA_FINISH), LZMA_STREAM_END);
  out.resize(out.size() - s.avail_out);
  lzma_end(&s);
  uint64_t size = claimed ? claimed : raw.size();  // the encoder writes "unknown"; images carry the size
  memcpy(&out[5], &size, 8);
  return out;
}
Bytes Guided(const efi::Guid& g, const Bytes& inner) {
  Bytes d;
  PutGuid(d, g);
  Put(d, 24, 2), Put(d, 0, 2);  // data offset, attributes
  d.insert(d.end(), inner.begin(), inner.end());
  return Section(efi::section_type::kGuidDefined, d);
}

struct Services {
  bool decompress = true;
  bool guided = true;
  uint32_t authentication = 0;
};

class FakeServices final : public update::SectionServices {
 public:
  explicit FakeServices(Services s)
      : decompress(s.decompress), guided(s.guided), authentication(s.authentication) {}
  bool decompress, guided;
  uint32_t authentication;
  bool HasDecompress() override { return decompress; }
  efi::Status Decompress(std::span<const uint8_t>, update::net::OwnedBytes*) override {
    return EFI_UNSUPPORTED;
  }
  efi::Status ExtractGuided(const efi::Guid& g, std::span<const uint8_t> section,
                            update::net::OwnedBytes* out, uint32_t* auth) override {
    if (!guided || !(g == kLzmaGuided)) return EFI_NOT_FOUND;
    std::span<const uint8_t> inner = section.subspan(4 + 20);
    if (!out->Allocate(inner.size())) return EFI_OUT_OF_RESOURCES;
    memcpy(out->data(), inner.data(), inner.size());
    *auth = authentication;
    return EFI_SUCCESS;
  }
};

struct Found {
  efi::Status status;
  Bytes data;
};

Found Search(const Bytes& image, Services options = {}) {
  FakeServices services(options);
  update::FfsSearch search(services);
  update::FfsSection s;
  efi::Status status = search.FindSection(image, &kDriver, efi::section_type::kPe32, &s);
  Found f{status, {}};
  if (!efi::IsError(status)) f.data.assign(s.data().begin(), s.data().end());
  return f;
}

Bytes At(size_t offset, const Bytes& volume) {
  Bytes b(offset, 0xFF);
  b.insert(b.end(), volume.begin(), volume.end());
  return b;
}

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(FirmwareVolume, FindsTheDriverSection) {
  Bytes pe = Section(efi::section_type::kPe32, kPe);
  Bytes driver = File(kDriver, efi::file_type::kDriver, Sections({Section(0x13, {1, 2}), pe}));
  Bytes inner = Volume({File(kOther, efi::file_type::kDriver, Sections({pe})), driver});
  Bytes lzma_sections = Compression(2, Lzma(Sections({Section(0x19, Bytes(3000, 7)), pe})));
  struct Case {
    const char* what;
    Bytes image;
    Services services;
    efi::Status status;
  } cases[] = {
      {"volume at 8 KB", At(8192, Volume({driver})), {}, EFI_SUCCESS},
      {"volume off the 4 KB grid", At(6144, Volume({driver})), {}, EFI_NOT_FOUND},
      {"second volume", Concat(Volume({File(kOther, 1, {})}), At(4096, Volume({driver}))), {}, EFI_SUCCESS},
      {"inside a volume image",
       Volume({File(kOther, 1, Bytes(40, 0)),
               File(kOther, efi::file_type::kFirmwareVolumeImage, Sections({Section(0x17, inner)}))}),
       {},
       EFI_SUCCESS},
      {"lzma inside guided",
       Volume({File(kDriver, 7, Sections({Guided(kLzmaGuided, lzma_sections)}))}),
       {},
       EFI_SUCCESS},
      {"no decompress protocol",
       Volume({File(kDriver, 7, Sections({Guided(kLzmaGuided, lzma_sections)}))}),
       {.decompress = false},
       EFI_NOT_FOUND},
      {"guided check failed",
       Volume({File(kDriver, 7, Sections({Guided(kLzmaGuided, lzma_sections)}))}),
       {.authentication = 0x08},
       EFI_NOT_FOUND},
      {"guided without its protocol, then the section",
       Volume({File(kDriver, 7, Sections({Guided(kOther, {1}), pe}))}),
       {},
       EFI_SUCCESS},
      {"extracted but without it",
       Volume({File(kDriver, 7, Sections({Guided(kLzmaGuided, Section(0x19, {})), pe}))}),
       {},
       EFI_NOT_FOUND},
      {"after a broken compression",
       Volume({File(kDriver, 7, Sections({Compression(2, Bytes(20, 9)), pe}))}),
       {},
       EFI_SUCCESS},
      {"uncompressed compression section",
       Volume({File(kDriver, 7, Sections({Compression(0, pe)}))}),
       {},
       EFI_SUCCESS},
      {"large file, extended section",
       Volume({File(kDriver, 7, Section(0x10, kPe, true), true)}),
       {},
       EFI_SUCCESS},
      {"raw file", Volume({File(kDriver, 1, Sections({pe}))}), {}, EFI_NOT_FOUND},
      {"lzma claims a gigabyte",
       Volume({File(kDriver, 7, Sections({Compression(2, Lzma(pe, 1ull << 30))}))}),
       {},
       EFI_NOT_FOUND},
  };
  for (const Case& c : cases) {
    Found f = Search(c.image, c.services);
    EXPECT_EQ(f.status, c.status) << c.what;
    if (c.status == EFI_SUCCESS) {
      EXPECT_EQ(f.data, kPe) << c.what;
    }
  }
}

TEST(FirmwareVolume, WalksEndOnErasedFilesAndBrokenSizes) {
  Bytes pe = Section(efi::section_type::kPe32, kPe);
  Bytes erased = File(kOther, 7, {});
  erased[23] = 0xFF;
  Bytes zero_file = File(kOther, 7, {});
  zero_file[20] = zero_file[21] = zero_file[22] = 0;
  Bytes zero_section = File(kDriver, 7, Sections({Bytes{0, 0, 0, 0x19, 0, 0, 0, 0}, pe}));
  for (const Bytes& image : {Volume({erased, File(kDriver, 7, pe)}),
                             Volume({zero_file, File(kDriver, 7, pe)}), Volume({zero_section})})
    EXPECT_EQ(Search(image).status, EFI_NOT_FOUND);
}

TEST(FirmwareVolume, NestingIsBoundedAndTruncationsAreSafe) {
  Bytes image = Volume({File(kDriver, 7, Sections({Section(0x10, kPe)}))});
  for (int i = 0; i < 20; i++)
    image = Volume({File(kOther, efi::file_type::kFirmwareVolumeImage, Sections({Section(0x17, image)}))});
  EXPECT_EQ(Search(image).status, EFI_NOT_FOUND);

  Bytes good = Volume(
      {File(kOther, efi::file_type::kFirmwareVolumeImage,
            Sections({Section(
                0x17, Volume({File(kDriver, 7, Sections({Compression(2, Lzma(Section(0x10, kPe)))}))}))}))});
  ASSERT_EQ(Search(good).status, EFI_SUCCESS);
  for (size_t n = 0; n < good.size(); n += 3) {
    Bytes cut(good.begin(), good.begin() + n);
    EXPECT_TRUE(efi::IsError(Search(cut).status)) << n;
  }
}

}  // namespace
