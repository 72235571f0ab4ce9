// Reader of NVAR store images: the standard and manufacturing default stores ("StdDefaults",
// "MfgDefaults") are copies of a variable store in the platform's NVAR record format. The image comes
// from NVRAM, so every record is checked before any of it is read; the reader never changes an image.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/uefi/base.h"

namespace engine {

inline constexpr efi::Guid kDefaultStoresGuid = efi::MakeGuid("4599D26F-1A11-49B8-B91F-858745CFF824");
inline constexpr char16_t kStdDefaultsName[] = u"StdDefaults";
inline constexpr char16_t kMfgDefaultsName[] = u"MfgDefaults";

namespace nvar_flag {
inline constexpr uint8_t kValid = 0x80, kAsciiName = 0x02, kGuidInRecord = 0x04, kDataOnly = 0x08,
                         kExtendedHeader = 0x10, kErased = 0xFF;
}
inline constexpr uint8_t kNvarChecksumPresent = 0x01;
inline constexpr uint32_t kNvarNoNext = 0xFFFFFF;
inline constexpr size_t kNvarHeaderSize = 10;
inline constexpr size_t kNoNvarRecord = SIZE_MAX;

// Offsets count from the image's start.
struct NvarStore {
  const uint8_t* image = nullptr;
  size_t size = 0;
  size_t guid_top = 0;  // the GUID area's entry 0: image end - 16
  size_t end = 0;
  size_t first = kNoNvarRecord;
};

void InitNvarStore(NvarStore* store, const void* image, size_t size, size_t start);
bool IsValidNvarRecord(size_t record, const NvarStore& store);
size_t FirstNvarRecord(const NvarStore& store);
size_t NextNvarRecord(size_t record, const NvarStore& store);
bool MatchNvarRecord(size_t record, const efi::Char16* name, const efi::Guid& guid, size_t* name_size,
                     const NvarStore& store);
size_t FindNvarRecord(const efi::Char16* name, const efi::Guid& guid, size_t* name_size,
                      const NvarStore& store);
// The current value of the variable whose head is `record`: the last valid record of its version chain.
const uint8_t* GetNvarData(size_t record, size_t name_size, size_t* data_size, const NvarStore& store);
efi::Status ReadNvarVariable(const efi::Char16* name, const efi::Guid* guid, size_t* size, void* buffer,
                             const NvarStore& store);

}  // namespace engine
