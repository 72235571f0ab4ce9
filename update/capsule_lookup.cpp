/*
 * Finds a BIOS update image left in memory by walking the HOB list. FindUpdateCapsule picks the
 * wrapper GUID, HobListBytes bounds the list by its hand-off block, and FindCapsuleInHobs steps
 * from block to block and passes each capsule's memory to UpdateImageIn. The results are views
 * into that memory, not copies. An empty span stands for no list or no image.
 */
#include "update/capsule_lookup.h"

#include "platform/byte_reader.h"
#include "platform/system.h"
#include "platform/uefi/component_name.h"
#include "platform/uefi/flash_protocol.h"
#include "update/bios_image.h"

namespace update {

namespace {

// Byte offsets into the hand-off block: an 8-byte block header and a 4-byte version come before
// the boot mode.
constexpr size_t kHandoffBootMode = 12;
constexpr size_t kHandoffEndOfList = 48;
constexpr size_t kHandoffMinimumLength = 56;
constexpr size_t kCapsuleHobBase = 8;
constexpr size_t kCapsuleHobLength = 16;
constexpr size_t kCapsuleHobSize = 24;
constexpr size_t kCapsuleHeaderSizeField = 16;

const uint8_t* HobList() {
  efi::SystemTable* table = platform::Sys().table;
  for (uint64_t i = 0; table && i < table->number_of_table_entries; i++)
    if (table->configuration_table[i].vendor_guid == efi::kHobListGuid)
      return static_cast<const uint8_t*>(table->configuration_table[i].vendor_table);
  return nullptr;
}

// The update image at the start of `capsule`, with its wrapper stripped; empty when it is not one.
std::span<const uint8_t> UpdateImageIn(std::span<const uint8_t> capsule, const efi::Guid& wrapper) {
  platform::ByteReader reader(capsule);
  // Secures 32 bytes, enough for the fixed header fields read below; repeated after the wrapper is
  // stripped, since the span is then shorter.
  if (!reader.Fits(0, capsule_header::kSize)) return {};
  if (reader.PeekAt<efi::Guid>(0) == wrapper) {
    uint32_t header = reader.PeekAt<uint32_t>(kCapsuleHeaderSizeField);
    if (header >= capsule.size()) return {};
    capsule = capsule.subspan(header);
    reader = platform::ByteReader(capsule);
    if (!reader.Fits(0, capsule_header::kSize)) return {};
  }
  if (reader.PeekAt<efi::Guid>(0) != efi::kBiosCapsuleGuid) return {};
  uint32_t size = reader.PeekAt<uint32_t>(capsule_header::kImageSize);
  // Checked before the cut, as first() must not exceed the span. A 4096-byte block that names 4000
  // gives 4000 bytes.
  if (size < capsule_header::kSize || size > capsule.size()) return {};
  return capsule.first(size);
}

}  // namespace

std::span<const uint8_t> HobListBytes() {
  const uint8_t* list = HobList();
  if (!list) return {};
  platform::ByteReader handoff(list, kHandoffMinimumLength);
  if (handoff.PeekAt<uint16_t>(0) != efi::hob_type::kHandoff) return {};
  uint64_t end = handoff.PeekAt<uint64_t>(kHandoffEndOfList);
  uintptr_t start = reinterpret_cast<uintptr_t>(list);
  // An end inside the hand-off block is refused, which also keeps the subtraction below from
  // wrapping.
  if (end < start + kHandoffMinimumLength) return {};
  // The end address is where the end block starts, so its header is added to bring that block into
  // the span.
  return {list, size_t(end - start) + sizeof(efi::HobHeader)};
}

uint32_t BootMode() { return platform::ByteReader(HobListBytes()).PeekAt<uint32_t>(kHandoffBootMode); }

std::span<const uint8_t> FindCapsuleInHobs(std::span<const uint8_t> hob_list, const efi::Guid& wrapper) {
  platform::ByteReader list(hob_list);
  size_t at = 0;
  for (;;) {
    uint16_t length = list.PeekAt<uint16_t>(at + 2);
    // A length below the header's own size would let the walk stand still, as with 0.
    if (length < sizeof(efi::HobHeader) || !list.Fits(at, length)) return {};
    // Steps before looking at the type, so the first block is never taken for a capsule, and each
    // continue below has already moved on.
    at += length;
    if (!list.Fits(at, sizeof(efi::HobHeader))) return {};
    uint16_t type = list.PeekAt<uint16_t>(at);
    if (type == efi::hob_type::kEndOfList) return {};
    if (type != efi::hob_type::kCapsule || !list.Fits(at, kCapsuleHobSize)) continue;
    uint64_t base = list.PeekAt<uint64_t>(at + kCapsuleHobBase);
    uint64_t size = list.PeekAt<uint64_t>(at + kCapsuleHobLength);
    if (!base || size == 0) continue;
    std::span<const uint8_t> image =
        UpdateImageIn({reinterpret_cast<const uint8_t*>(uintptr_t(base)), size_t(size)}, wrapper);
    if (!image.empty()) return image;
  }
}

std::span<const uint8_t> FindUpdateCapsule() {
  efi::Guid wrapper = kDefaultWrapperCapsuleGuid;
  efi::Guid named{};
  uint64_t size = sizeof(named);
  // A variable that is missing or not exactly one GUID long leaves the default wrapper in place.
  if (!efi::IsError(platform::Runtime().GetVariable(u"FwUpdCapGuid", &kWrapperGuidVariableGuid, nullptr,
                                                    &size, &named)) &&
      size == sizeof(named))
    wrapper = named;
  return FindCapsuleInHobs(HobListBytes(), wrapper);
}

}  // namespace update
