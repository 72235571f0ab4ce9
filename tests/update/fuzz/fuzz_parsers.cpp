// One fuzzer over the update clients' parsers; the first byte picks the parser, the rest is its input.
#include <cstdint>
#include <cstring>
#include <memory>

#include "update/firmware_volume_search.h"
#include "update/net/dns/dns_message.h"
#include "update/net/http/http_message.h"
#include "update/net/net_log.h"
#include "update/net/unzip.h"
#include "update/net/update_index.h"

namespace {

class NoServices final : public update::SectionServices {
 public:
  bool HasDecompress() override { return true; }
  efi::Status Decompress(std::span<const uint8_t>, update::net::OwnedBytes*) override {
    return EFI_UNSUPPORTED;
  }
  efi::Status ExtractGuided(const efi::Guid&, std::span<const uint8_t>, update::net::OwnedBytes*,
                            uint32_t*) override {
    return EFI_NOT_FOUND;
  }
};

constexpr efi::Guid kDriver = efi::MakeGuid("97AF1D95-0C9E-4D6A-8B3F-2E1D5C7A9B40");

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (update::net::SetLogSink([](const char*) {}), true);
  (void)quiet;
  if (size < 1) return 0;
  std::span<const uint8_t> input(data + 1, size - 1);
  switch (data[0] % 5) {
    case 0: {
      update::net::UnzippedImage out;
      efi::Ignore(update::net::UnzipFirstEntry(input, &out, 1 << 20));
      break;
    }
    case 1: {
      auto index = std::make_unique<update::net::UpdateIndex>();
      efi::Ignore(
          update::net::AnalyzeIdx({reinterpret_cast<const char*>(input.data()), input.size()}, index.get()));
      break;
    }
    case 2: {
      uint8_t query[update::net::kDnsQueryBytes];
      size_t n = update::net::BuildDnsQuery("bios.update.invalid", 0x1234, query);
      update::net::Ipv4Address out;
      efi::Ignore(update::net::ParseDnsAnswer({query, n}, input, &out));
      break;
    }
    case 3: {
      auto reader = std::make_unique<update::net::HttpResponseReader>(1 << 20);
      // Segments of the sizes the input's own bytes give.
      size_t at = 0;
      while (at < input.size()) {
        size_t n = 1 + input[at] % 64;
        reader->Feed(input.subspan(at, std::min(n, input.size() - at)));
        at += n;
      }
      break;
    }
    case 4: {
      NoServices services;
      update::FfsSearch search(services);
      update::FfsSection s;
      efi::Ignore(search.FindSection(input, &kDriver, 0x10, &s));
      break;
    }
  }
  return 0;
}
