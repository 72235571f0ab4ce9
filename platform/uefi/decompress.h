// EFI_DECOMPRESS_PROTOCOL and the PI GUIDed section extraction protocol.
#pragma once
#include "platform/uefi/system_table.h"

namespace efi {

struct Decompress {
  Function<Status(Decompress*, const void* source, uint32_t source_size, uint32_t* destination_size,
                  uint32_t* scratch_size)>
      GetInfo;
  Function<Status(Decompress*, const void* source, uint32_t source_size, void* destination,
                  uint32_t destination_size, void* scratch, uint32_t scratch_size)>
      Decompress;
};
static_assert(sizeof(Decompress) == 16);

// Installed under the GUID that a GUID-defined section names.
struct GuidedSectionExtraction {
  // With *output null the protocol allocates the output from pool; the caller frees it.
  Function<Status(const GuidedSectionExtraction*, const void* input_section, void** output,
                  uint64_t* output_size, uint32_t* authentication_status)>
      ExtractSection;
  Function<Status(const GuidedSectionExtraction*, const void* input_section, uint32_t* output_size,
                  uint32_t* scratch_size, uint16_t* attributes)>
      GetInfo;
};
static_assert(sizeof(GuidedSectionExtraction) == 16);

inline constexpr Guid kDecompressProtocolGuid = MakeGuid("D8117CFE-94A6-11D4-9A3A-0090273FC14D");

}  // namespace efi
