// A firmware image from a stick or a download: the volume, file and section search that finds its driver.
#include <cstdint>
#include <vector>

#include "update/firmware_volume_search.h"
#include "update/net/net_log.h"

namespace {

// Searches the input twice for a section of type 0x10, first with one fixed file GUID and then
// with none, while a stub takes the place of the decompression services. Both searches share one
// search object, so the second starts from whatever state the first left in it.
class NoServices final : public update::SectionServices {
 public:
  // Answers true although Decompress refuses every call, so a caller that relies on this still has
  // to handle EFI_UNSUPPORTED.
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
constexpr uint8_t kPe32Section = 0x10;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (update::net::SetLogSink([](const char*) {}), true);
  (void)quiet;
  std::vector<uint8_t> image(data, data + size);
  NoServices services;
  update::FfsSearch search(services);
  update::FfsSection section;
  efi::Ignore(search.FindSection(image, &kDriver, kPe32Section, &section));
  efi::Ignore(search.FindSection(image, nullptr, kPe32Section, &section));
  return 0;
}
