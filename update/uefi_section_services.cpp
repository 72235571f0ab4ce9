#include "update/uefi_section_services.h"

#include <cstring>

#include "platform/system.h"
#include "platform/uefi/decompress.h"

namespace update {
namespace {

efi::Decompress* LocateDecompress() {
  void* p = nullptr;
  if (efi::IsError(platform::Boot().LocateProtocol(&efi::kDecompressProtocolGuid, nullptr, &p)))
    return nullptr;
  return static_cast<efi::Decompress*>(p);
}

}  // namespace

bool UefiSectionServices::HasDecompress() { return LocateDecompress() != nullptr; }

efi::Status UefiSectionServices::Decompress(std::span<const uint8_t> data, net::OwnedBytes* out) {
  efi::Decompress* decompress = LocateDecompress();
  if (!decompress) return EFI_NOT_FOUND;
  if (data.size() > UINT32_MAX) return EFI_BAD_BUFFER_SIZE;
  uint32_t size = 0, scratch_size = 0;
  EFI_TRY(decompress->GetInfo(decompress, data.data(), uint32_t(data.size()), &size, &scratch_size));
  if (size > kMaxDecodedBytes) return EFI_BAD_BUFFER_SIZE;
  net::OwnedBytes scratch;
  if (!out->Allocate(size) || !scratch.Allocate(scratch_size)) return EFI_OUT_OF_RESOURCES;
  memset(out->data(), 0, size);
  return decompress->Decompress(decompress, data.data(), uint32_t(data.size()), out->data(), size,
                                scratch.data(), scratch_size);
}

efi::Status UefiSectionServices::ExtractGuided(const efi::Guid& definition, std::span<const uint8_t> section,
                                               net::OwnedBytes* out, uint32_t* authentication_status) {
  void* p = nullptr;
  if (efi::IsError(platform::Boot().LocateProtocol(&definition, nullptr, &p))) return EFI_NOT_FOUND;
  auto* extraction = static_cast<efi::GuidedSectionExtraction*>(p);
  void* output = nullptr;
  uint64_t size = 0;
  EFI_TRY(extraction->ExtractSection(extraction, section.data(), &output, &size, authentication_status));
  efi::Status status = EFI_SUCCESS;
  if (size > kMaxDecodedBytes)
    status = EFI_BAD_BUFFER_SIZE;
  else if (!out->Allocate(size_t(size)))
    status = EFI_OUT_OF_RESOURCES;
  else if (size)
    memcpy(out->data(), output, size_t(size));
  efi::Ignore(platform::Boot().FreePool(output));
  return status;
}

}  // namespace update
