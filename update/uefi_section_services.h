// The firmware's section services for a volume search: the Decompress protocol and the extraction protocols
// of GUID-defined sections, each located when it is needed.
#pragma once
#include "update/firmware_volume_search.h"

namespace update {

class UefiSectionServices final : public SectionServices {
 public:
  bool HasDecompress() override;
  efi::Status Decompress(std::span<const uint8_t> data, net::OwnedBytes* out) override;
  efi::Status ExtractGuided(const efi::Guid& definition, std::span<const uint8_t> section,
                            net::OwnedBytes* out, uint32_t* authentication_status) override;
};

}  // namespace update
